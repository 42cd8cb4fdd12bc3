/*
 * Runs the GTK and WebKit side of the application: Impl holds the handlers registered before run,
 * the task pool, the bridge, the shared web context and the open windows. run initialises GTK,
 * builds the bridge, creates each configured window with its injected scripts, calls the setup
 * hook and then blocks in the main loop. When the last window is destroyed the loop quits and run
 * returns.
 */
#include "platform/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "api/builtin.hpp"
#include "assets/asset_server.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/scripts.hpp"
#include "core/base_dirs.hpp"
#include "core/console.hpp"
#include "platform/fatal.hpp"
#include "platform/gobject.hpp"
#include "platform/scheme_handler.hpp"
#include "platform/task_pool.hpp"
#include "platform/window.hpp"

namespace talmir::platform {

namespace fs = std::filesystem;

struct Application::Impl {
  std::string invoke_key;
  bridge::CommandHandler commands;
  std::function<void(Application&)> setup_hook;
  std::vector<std::function<void(WindowPort&, const WindowEvent&)>> event_listeners;

  TaskPool tasks;
  std::unique_ptr<bridge::Bridge> bridge;
  GMainLoop* loop = nullptr;
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<GdkPixbuf> icon;
  bool automation = false;

  // Guards windows, which window() reads from any thread and the automation callback reads while
  // the main thread adds and removes entries.
  std::mutex windows_mutex;
  std::vector<std::shared_ptr<Window>> windows;

  WebKitWebContext* create_context(const config::Config& config);
  std::shared_ptr<Window> create_window(const config::Config& config, const config::WindowConfig& window,
                                        std::size_t index);
  bool dispatch_event(Window& window, const WindowEvent& event);
  void forget(Window& window);
};

Application::Application() : impl_(std::make_unique<Impl>()) {
  on_main_thread();  // pins the thread that assembles the application as the main thread
  // The key is made once and copied into the bridge and every window's scripts; failing to make
  // one is fatal.
  auto key = bridge::generate_invoke_key();
  if (!key) fatal("failed to generate invoke key");
  impl_->invoke_key = std::move(*key);
}

Application::~Application() = default;

// The command handler is copied into the bridge when run starts, so a call made after that does
// not reach it.
void Application::invoke_handler(bridge::CommandHandler handler) { impl_->commands = std::move(handler); }
void Application::setup(std::function<void(Application&)> hook) { impl_->setup_hook = std::move(hook); }
void Application::on_window_event(std::function<void(WindowPort&, const WindowEvent&)> listener) {
  impl_->event_listeners.push_back(std::move(listener));
}

TaskSpawner& Application::tasks() { return impl_->tasks; }

// Searches under the lock, so it may be called from worker threads; the first window with the
// label wins.
WindowRef Application::window(std::string_view label) {
  std::lock_guard lock(impl_->windows_mutex);
  for (const auto& w : impl_->windows)
    if (w->label() == label) return w;
  return nullptr;
}

void Application::run_later(std::chrono::milliseconds delay, std::function<void()> fn) {
  using Fn = std::function<void()>;
  // The callback moves to the heap as the source data; returning G_SOURCE_REMOVE runs it once, and
  // the destroy notify then deletes it.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Fn>(std::move(fn)).release(),
      [](gpointer data) { std::unique_ptr<Fn>(static_cast<Fn*>(data)); });
}

void Application::run(const config::Config& config) {
  if (!gtk_init_check(nullptr, nullptr)) fatal("Failed to initialize gtk backend!");
  impl_->loop = g_main_loop_new(nullptr, FALSE);
  config::version();  // values derived from the configuration once, before any window exists
  config::shell_open_regex();

  // The bridge needs the invoke key and the command handler stored earlier, and must exist before
  // the first window, whose message callback forwards to it.
  impl_->bridge = std::make_unique<bridge::Bridge>(bridge::BridgeOptions{
      .invoke_key = impl_->invoke_key,
      .base_url = std::string(config::app_base_url),
      .remote_rules = {},
      .commands = impl_->commands,
      .builtins = api::dispatch_builtin,
      .page_load = [](const WindowRef&, const std::string&) {},
      .log_error = [](std::string_view line) { write_line(STDERR_FILENO, line); },
  });

  // A 32×32 RGBA image with 8 bits per channel; the bytes are wrapped without copying and the
  // pixbuf takes its own reference, so ours is dropped at once.
  const auto icon_pixels = assets::default_icon_rgba();
  GBytes* icon_bytes = g_bytes_new_static(icon_pixels.data(), icon_pixels.size());
  impl_->icon.reset(gdk_pixbuf_new_from_bytes(icon_bytes, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32,
                                              gdk_pixbuf_calculate_rowstride(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32)));
  g_bytes_unref(icon_bytes);

  // Each window is created outside the lock and added under it; the index i gives its handler
  // name, "zorvaIpc0" for the first.
  for (std::size_t i = 0; i < config.windows.size(); ++i) {
    auto window = impl_->create_window(config, config.windows[i], i);
    std::lock_guard lock(impl_->windows_mutex);
    impl_->windows.push_back(std::move(window));
  }
  if (impl_->setup_hook) impl_->setup_hook(*this);
  g_main_loop_run(impl_->loop);
}

WebKitWebContext* Application::Impl::create_context(const config::Config& config) {
  // One context is shared by all windows; later calls return the one built first.
  if (context) return context.get();
  WebKitWebsiteDataManager* manager = nullptr;
  // With a data location, storage lives under <data>/<identifier>, holding local storage,
  // IndexedDB and a text cookie file; without one a default context is used.
  if (auto data = data_location(process_env())) {
    const fs::path dir = *data / std::string(config.identifier);
    if (auto error = create_private_dirs(dir))
      fatal("error while running zorva application: failed to create the web-data directory " + *error);
    // The base directory keeps WebKit's other per-site data in the same place.
    manager = webkit_website_data_manager_new("base-data-directory", dir.c_str(), "local-storage-directory",
                                              (dir / "localstorage").c_str(), "indexeddb-directory",
                                              (dir / "databases/indexeddb").c_str(), nullptr);
    context.reset(webkit_web_context_new_with_website_data_manager(manager));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 (dir / "cookies").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    g_object_unref(manager);
  } else {
    context.reset(webkit_web_context_new());
  }

  register_app_scheme(context.get());

  const char* automation_switch = std::getenv("ZORVA_AUTOMATION");
  // Automation is on only when ZORVA_AUTOMATION is exactly "true"; any other value, or none,
  // leaves it off.
  automation = automation_switch && std::string_view(automation_switch) == "true";
  webkit_web_context_set_automation_allowed(context.get(), automation);
  if (automation) {
    // Each automation session is told the product name and configured version, and a request for a
    // new web view gets the first open window's view, or null.
    g_signal_connect(context.get(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       const auto& package = config::get().package;
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, std::string(package.product_name).c_str());
                       const auto& v = config::version();
                       webkit_application_info_set_version(info, v.major, v.minor, v.patch);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                          auto* impl = static_cast<Impl*>(self);
                                          std::lock_guard lock(impl->windows_mutex);
                                          return impl->windows.empty() ? nullptr : impl->windows.front()->web_view();
                                        }),
                                        self);
                     }),
                     this);
  }
  return context.get();
}

std::shared_ptr<Window> Application::Impl::create_window(const config::Config& config,
                                                         const config::WindowConfig& window_config, std::size_t index) {
  WebKitWebContext* web_context = create_context(config);
  std::vector<std::string> labels;
  for (const auto& w : config.windows) labels.emplace_back(w.label);

  bridge::PageScriptOptions scripts;
  scripts.handler_name = bridge::handler_name_for(index);
  scripts.invoke_key = invoke_key;
  scripts.window_labels = std::move(labels);
  scripts.window_label = std::string(window_config.label);
  scripts.freeze_prototype = config.freeze_prototype;
  scripts.global_api = config.with_global_api;
  // Only the window at index 0 is marked as controlled by automation.
  Window::Parts parts{
      .config = &window_config,
      .context = web_context,
      .controlled_by_automation = automation && index == 0,
      .handler_name = scripts.handler_name,
      .init_scripts = bridge::page_scripts(scripts),
      .icon = icon.get(),
  };
  // Both callbacks capture this, so the Impl must outlive each window's callbacks; messages reach
  // the bridge created in run.
  auto window = Window::create(
      parts,
      WindowCallbacks{
          .on_message = [this](const std::shared_ptr<Window>& w, std::string text) { bridge->on_ipc_message(w, text); },
          .on_event = [this](Window& w, const WindowEvent& event) { return dispatch_event(w, event); },
      });
  window->load(config::window_start_url(window_config.url));
  return window;
}

// Every listener sees the event first, Destroyed included, before the window is forgotten; the
// window's on_event callback always receives true.
bool Application::Impl::dispatch_event(Window& window, const WindowEvent& event) {
  for (auto& listener : event_listeners) listener(window, event);
  if (event.kind == WindowEventKind::Destroyed) forget(window);
  return true;
}

void Application::Impl::forget(Window& window) {
  bool none_left;
  {
    std::lock_guard lock(windows_mutex);
    std::erase_if(windows, [&](const auto& w) { return w.get() == &window; });
    none_left = windows.empty();
  }
  // The loop is quit after the lock is released; destroying the only window empties the list and
  // ends run.
  if (none_left) g_main_loop_quit(loop);
}

}  // namespace talmir::platform
