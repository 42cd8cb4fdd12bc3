// Owning pointers for GLib and GObject values.
#pragma once

#include <glib-object.h>

#include <memory>

namespace talmir::platform {

// Deleter for GObjectPtr: drops exactly one reference when the pointer goes away, so the object
// lives on while others still hold references.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Frees strings and buffers whose ownership GLib hands to the caller.
struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace talmir::platform
