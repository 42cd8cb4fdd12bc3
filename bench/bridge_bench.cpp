// Bridge round-trip benchmark: N sequential calls of a small command from a local page through the
// whole bridge (invoke function, key, decoding, dispatch, reply script, Promise), against N raw
// WebKitGTK round trips in the same run (a posted script message answered by a script evaluation).
// Prints calls per second for both and the ratio. Needs a display (Xvfb is fine).
//
//   bridge_bench [N] [ROUNDS]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridge/bridge.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/scripts.hpp"
#include "config/config.hpp"
#include "platform/scheme_handler.hpp"
#include "platform/window.hpp"

using namespace talmir;

namespace {

GMainLoop* loop;
double elapsed_ms;

// Starts `body` once the page has loaded; `body` ends by reporting its elapsed milliseconds. The
// start page's animation is removed first so that painting does not compete with the round trips.
std::string when_loaded(const std::string& body) {
  return "(() => { const go = () => { document.body.textContent = '';" + body +
         "}; if (document.readyState === 'complete') go(); else addEventListener('load', go); })()";
}

double measure(platform::Window& window, const std::string& script) {
  window.evaluate_script(script);
  g_main_loop_run(loop);
  return elapsed_ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "bridge_bench needs a display\n");
    return 1;
  }
  loop = g_main_loop_new(nullptr, FALSE);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  platform::register_app_scheme(context);
  const config::WindowConfig& window_config = config::get().windows[0];

  // The bridge, with one small command and a "done" command that reports the page's timing.
  const std::string key = *bridge::generate_invoke_key();
  bridge::Bridge bridge(bridge::BridgeOptions{
      .invoke_key = key,
      .base_url = std::string(config::app_base_url),
      .remote_rules = {},
      .commands =
          [](const std::string& cmd, bridge::Json args, bridge::ReplyTarget reply) {
            if (cmd == "done") {
              elapsed_ms = args.value("ms", 0.0);
              g_main_loop_quit(loop);
            }
            std::move(reply).respond(bridge::CommandResult::success("pong"));
          },
      .builtins = {},
      .page_load = {},
      .log_error = {},
  });
  bridge::PageScriptOptions scripts;
  scripts.handler_name = bridge::handler_name_for(0);
  scripts.invoke_key = key;
  scripts.window_labels = {"main"};
  scripts.window_label = "main";
  auto bridged = platform::Window::create(
      {&window_config, context, false, scripts.handler_name, bridge::page_scripts(scripts), nullptr},
      {.on_message = [&](const std::shared_ptr<platform::Window>& w,
                         std::string text) { bridge.on_ipc_message(w, text); },
       .on_event = [](platform::Window&, const WindowEvent&) { return true; }});

  // The raw round trip: the page posts, the native side evaluates a call back into the page.
  auto raw = platform::Window::create({&window_config, context, false, "raw", {}, nullptr},
                                      {.on_message =
                                           [](const std::shared_ptr<platform::Window>& w, std::string text) {
                                             if (text.starts_with("done:")) {
                                               elapsed_ms = std::atof(text.c_str() + 5);
                                               g_main_loop_quit(loop);
                                             } else {
                                               w->evaluate_script("window.__pong()");
                                             }
                                           },
                                       .on_event = [](platform::Window&, const WindowEvent&) { return true; }});

  bridged->load("zorva://localhost");
  raw->load("zorva://localhost");
  const std::string count = std::to_string(n);
  const std::string raw_script = when_loaded(
      "const post = (m) => window.webkit.messageHandlers.raw.postMessage(m); let i = 0; const t0 = performance.now();"
      "window.__pong = () => { if (++i < " +
      count +
      ") post('ping'); else post('done:' + (performance.now() - t0)); };"
      "post('ping');");
  const std::string bridge_script =
      when_loaded("(async () => { const t0 = performance.now(); for (let i = 0; i < " + count +
                  "; ++i) await window.__ZORVA_INVOKE__('ping');"
                  "window.__ZORVA_INVOKE__('done', {ms: performance.now() - t0}); })();");

  double best_raw = 1e300, best_bridge = 1e300;
  for (int r = 0; r < rounds; ++r) {
    best_raw = std::min(best_raw, measure(*raw, raw_script));
    best_bridge = std::min(best_bridge, measure(*bridged, bridge_script));
  }
  const double raw_rate = n / (best_raw / 1000), bridge_rate = n / (best_bridge / 1000);
  std::printf("round trips: %d, best of %d rounds\n", n, rounds);
  std::printf("raw WebKitGTK round trip: %10.0f calls/s\n", raw_rate);
  std::printf("bridge round trip:        %10.0f calls/s\n", bridge_rate);
  std::printf("bridge / raw:             %10.2f\n", bridge_rate / raw_rate);
  return 0;
}
