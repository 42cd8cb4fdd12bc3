// A window of the application: a GTK toplevel whose content is a web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "core/window_event.hpp"
#include "core/window_port.hpp"

namespace talmir::platform {

struct WindowCallbacks {
  // A text posted by the page through the window's script-message handler.
  std::function<void(const std::shared_ptr<class Window>&, std::string text)> on_message;
  // A window event. For a close request the return value says whether the close goes ahead.
  std::function<bool(class Window&, const WindowEvent&)> on_event;
};

class Window final : public WindowPort, public std::enable_shared_from_this<Window> {
 public:
  struct Parts {
    const config::WindowConfig* config;
    WebKitWebContext* context;
    bool controlled_by_automation;
    std::string handler_name;
    std::vector<std::string> init_scripts;
    GdkPixbuf* icon;
  };
  static std::shared_ptr<Window> create(const Parts& parts, WindowCallbacks callbacks);

  struct Token {
    explicit Token() = default;
  };
  Window(Token, std::string label, WindowCallbacks callbacks)
      : label_(std::move(label)), callbacks_(std::move(callbacks)) {}
  ~Window() override;

  const std::string& label() const override { return label_; }
  std::optional<std::string> current_url() const override;
  void evaluate_script(std::string script) override;

  WebKitWebView* web_view() const { return web_view_; }
  GtkWindow* gtk_window() const { return window_; }
  bool alive() const { return window_ != nullptr; }
  void load(const std::string& url);

 private:
  void run_script(const std::string& script);

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEvent* event, gpointer self);

  std::string label_;
  WindowCallbacks callbacks_;
  GtkWindow* window_ = nullptr;        // owned by GTK; null once destroyed
  WebKitWebView* web_view_ = nullptr;  // a child of window_
  WebKitUserContentManager* content_manager_ = nullptr;
  gulong message_handler_id_ = 0;
  // Scripts asked for before the first page load commits; disengaged once it has.
  std::optional<std::vector<std::string>> pending_scripts_{std::in_place};
  std::shared_ptr<Window> self_;  // keeps the object alive while GTK holds its pointer
};

}  // namespace talmir::platform
