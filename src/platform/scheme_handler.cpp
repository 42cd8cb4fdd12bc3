/*
 * Serves the embedded assets to WebKit through a custom URI scheme. Each request's URI goes to
 * assets::serve, and the response body is streamed back with its content type. Any failure
 * finishes the request as a not-found error. An exception escaping the serve step ends the process
 * through fatal.
 */
#include "platform/scheme_handler.hpp"

#include <unistd.h>

#include "assets/asset_server.hpp"
#include "core/console.hpp"
#include "platform/fatal.hpp"

namespace talmir::platform {

namespace {

void finish_error(WebKitURISchemeRequest* request, std::string_view message) {
  // Every failure, an unreadable URI included, reaches the page as G_IO_ERROR_NOT_FOUND; the
  // message is copied into a std::string because a string_view need not be null-terminated.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, std::string(message).c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_request(WebKitURISchemeRequest* request) {
  const gchar* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri) return finish_error(request, assets::kCouldNotGetUri);
  // Log lines from the asset server go straight to standard error.
  auto response = assets::serve(uri, [](std::string_view line) { write_line(STDERR_FILENO, line); });
  if (!response) return finish_error(request, response.error());
  auto& body = response.value().body;
  const auto size = static_cast<gint64>(body.size());
  // g_bytes_new copies the body, so the stream does not depend on response; both local references
  // are released right after the request is finished.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, size, response.value().content_type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  try {
    serve_request(request);
  } catch (const std::exception& e) {  // only a failing random source throws here
    fatal(e.what());
  }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  // No user data or destroy notify is passed, since serve keeps no state.
  webkit_web_context_register_uri_scheme(context, "zorva", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "zorva");
}

}  // namespace talmir::platform
