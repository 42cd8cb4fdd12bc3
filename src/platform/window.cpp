/*
 * Builds one application window: a user content manager carrying the init scripts and a named
 * script-message handler, a web view that uses it, and a GTK toplevel holding the view. GTK and
 * WebKit signals reach static handlers through the raw Window pointer. Those handlers forward page
 * messages and focus, close and destroy events to the WindowCallbacks. Scripts requested before
 * the first load commits are queued and run when it does. The object keeps itself alive through
 * self_ until the toplevel is destroyed.
 */
#include "platform/window.hpp"

#include <unistd.h>

#include "core/console.hpp"
#include "platform/fatal.hpp"
#include "platform/task_pool.hpp"

namespace talmir::platform {

namespace {

void apply_settings(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  // The offline web application cache is on by default; its setter is a deprecated no-op here.
  webkit_settings_set_enable_page_cache(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
}

void apply_geometry(GtkWindow* window, const config::WindowConfig& c) {
  gtk_window_set_default_size(window, static_cast<int>(c.inner_size.width), static_cast<int>(c.inner_size.height));
  GdkGeometry hints{};
  int mask = 0;
  if (c.min_inner_size) {
    hints.min_width = static_cast<int>(c.min_inner_size->width);
    hints.min_height = static_cast<int>(c.min_inner_size->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (c.max_inner_size) {
    hints.max_width = static_cast<int>(c.max_inner_size->width);
    hints.max_height = static_cast<int>(c.max_inner_size->height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  gtk_window_set_resizable(window, c.resizable);
  gtk_window_set_deletable(window, c.closable);
  gtk_window_set_decorated(window, c.decorations);
  gtk_window_set_keep_above(window, c.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, c.skip_taskbar);
  gtk_window_set_accept_focus(window, c.focus);
  if (c.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (c.maximized) gtk_window_maximize(window);
  if (c.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

std::shared_ptr<Window> Window::create(const Parts& parts, WindowCallbacks callbacks) {
  const config::WindowConfig& c = *parts.config;
  // make_shared gives the object a control block, which shared_from_this and weak_from_this in the
  // handlers need.
  auto self = std::make_shared<Window>(Token{}, std::string(c.label), std::move(callbacks));
  Window* w = self.get();

  w->content_manager_ = webkit_user_content_manager_new();
  for (const auto& source : parts.init_scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(w->content_manager_, script);
    // The local reference is released once the script has been added to the content manager.
    webkit_user_script_unref(script);
  }
  // The detailed signal name limits the callback to messages posted to this handler name; for
  // example a handler name of "bridge" gives "script-message-received::bridge".
  const std::string signal = "script-message-received::" + parts.handler_name;
  // The id is kept so on_destroy can disconnect this handler, because this object holds the
  // content manager until its destructor, longer than the toplevel lives.
  w->message_handler_id_ = g_signal_connect(w->content_manager_, signal.c_str(), G_CALLBACK(on_script_message), w);
  webkit_user_content_manager_register_script_message_handler(w->content_manager_, parts.handler_name.c_str());

  // Context, content manager and automation flag are given as construct properties, as WebKit
  // accepts them only at construction.
  w->web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.context,
                                              "user-content-manager", w->content_manager_,
                                              "is-controlled-by-automation", parts.controlled_by_automation, nullptr));
  apply_settings(w->web_view_);
  g_signal_connect(w->web_view_, "load-changed", G_CALLBACK(on_load_changed), w);
  // The web view asks to be closed (an automation session closing its window): close the window.
  g_signal_connect(w->web_view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     auto* self = static_cast<Window*>(data);
                     // Destroying the toplevel goes straight to on_destroy, so this path reports
                     // Destroyed without a CloseRequested first.
                     if (self->window_) gtk_widget_destroy(GTK_WIDGET(self->window_));
                   }),
                   w);

  w->window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(w->window_, std::string(c.title).c_str());
  apply_geometry(w->window_, c);
  if (parts.icon) gtk_window_set_icon(w->window_, parts.icon);
  // The web view becomes the toplevel's only child and is destroyed along with it.
  gtk_container_add(GTK_CONTAINER(w->window_), GTK_WIDGET(w->web_view_));
  g_signal_connect(w->window_, "delete-event", G_CALLBACK(on_delete), w);
  g_signal_connect(w->window_, "destroy", G_CALLBACK(on_destroy), w);
  g_signal_connect(w->window_, "focus-in-event", G_CALLBACK(on_focus), w);
  g_signal_connect(w->window_, "focus-out-event", G_CALLBACK(on_focus), w);
  gtk_widget_show(GTK_WIDGET(w->web_view_));
  if (c.visible) gtk_widget_show(GTK_WIDGET(w->window_));
  if (c.focus) gtk_window_present(w->window_);

  // self_ is set last; from here the object stays alive until on_destroy drops this
  // self-reference.
  w->self_ = self;
  return self;
}

Window::~Window() {
  // Only the content manager is unreffed here; the toplevel and the web view belong to GTK.
  if (content_manager_) g_object_unref(content_manager_);
}

void Window::load(const std::string& url) {
  // Once the window is destroyed web_view_ is null and loading does nothing.
  if (web_view_) webkit_web_view_load_uri(web_view_, url.c_str());
}

std::optional<std::string> Window::current_url() const {
  // Empty both when the view is gone and when WebKit has no URI yet.
  const gchar* uri = web_view_ ? webkit_web_view_get_uri(web_view_) : nullptr;
  if (!uri) return std::nullopt;
  return std::string(uri);
}

void Window::evaluate_script(std::string script) {
  // Off the main thread the script is posted; the weak pointer lets a window released in the
  // meantime skip it instead of being kept alive by the closure.
  if (on_main_thread()) return run_script(script);
  run_on_main([weak = weak_from_this(), script = std::move(script)] {
    if (auto self = weak.lock()) self->run_script(script);
  });
}

void Window::run_script(const std::string& script) {
  if (!web_view_) return;
  // Before the first commit scripts are queued in order, to be replayed by on_load_changed.
  if (pending_scripts_) return pending_scripts_->push_back(script);
  // No cancellable and no callback are given, so the result and any error are discarded.
  webkit_web_view_evaluate_javascript(web_view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void Window::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<Window*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // A null conversion result becomes an empty message.
  gchar* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  if (!self->callbacks_.on_message) return;
  try {
    // shared_from_this works here because self_ holds the object for as long as its signals are
    // connected.
    self->callbacks_.on_message(self->shared_from_this(), std::move(message));
  } catch (const std::exception& e) {  // a page's message never takes the shell down
    write_line(STDERR_FILENO, std::string("failed to handle a page message: ") + e.what());
  }
}

void Window::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<Window*>(data);
  // Only the first committed load flushes the queue; after that pending_scripts_ is disengaged and
  // every later event returns here.
  if (event != WEBKIT_LOAD_COMMITTED || !self->pending_scripts_) return;
  // The queue is moved out and reset before replaying, so run_script evaluates each script instead
  // of queuing it again.
  auto scripts = std::move(*self->pending_scripts_);
  self->pending_scripts_.reset();
  for (const auto& script : scripts) self->run_script(script);
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<Window*>(data);
  // With no on_event callback the close always proceeds; otherwise the callback's return value
  // decides.
  bool proceed = !self->callbacks_.on_event || self->callbacks_.on_event(*self, {WindowEventKind::CloseRequested});
  return proceed ? FALSE : TRUE;  // FALSE lets GTK destroy the window
}

gboolean Window::on_focus(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<Window*>(data);
  if (self->callbacks_.on_event)
    self->callbacks_.on_event(*self,
                              {event->type == GDK_FOCUS_CHANGE && event->focus_change.in ? WindowEventKind::Focused
                                                                                         : WindowEventKind::Blurred});
  // Returning FALSE lets GTK's own handling of the focus change continue.
  return FALSE;
}

void Window::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<Window*>(data);
  // Moving self_ into a local keeps the object alive through the rest of this handler, the
  // Destroyed callback included; if it held the last reference, the object is freed on return.
  auto keep = std::move(self->self_);  // released when this handler returns
  // Both signal links carry the raw pointer, so they are cut before the object can be freed.
  g_signal_handler_disconnect(self->content_manager_, self->message_handler_id_);
  g_signal_handlers_disconnect_by_data(self->web_view_, self);
  // With window_ null, alive() is false and later load and script calls do nothing.
  self->window_ = nullptr;
  self->web_view_ = nullptr;
  self->pending_scripts_.reset();
  // Destroyed is reported after the state is cleared, so the callback already sees alive() as
  // false.
  if (self->callbacks_.on_event) self->callbacks_.on_event(*self, {WindowEventKind::Destroyed});
}

}  // namespace talmir::platform
