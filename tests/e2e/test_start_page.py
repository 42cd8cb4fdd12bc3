"""The window, the embedded start page and its assets, and the web-data directory."""
import re
import stat
import subprocess

from conftest import TITLE, wait_until

START_PAGE_STATE = """
const style = document.querySelector('style');
const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
return {
  title: document.title,
  heading: document.querySelector('.loader h2').textContent,
  spinner: !!document.querySelector('.loader .spinner'),
  scripts: document.scripts.length,
  background: getComputedStyle(document.body).backgroundColor,
  csp: meta && meta.content,
  styleNonce: style && style.getAttribute('nonce'),
};
"""


def csp_directives(policy):
    return {part.split(" ")[0]: part.split(" ")[1:] for part in policy.split("; ")}


def load_start_page(session, url="zorva://localhost"):
    session.navigate(url)
    return session.execute(START_PAGE_STATE)


def test_window_title_size_and_minimum(shell):
    run = shell()
    info = subprocess.run(["xwininfo", "-name", TITLE], capture_output=True, text=True)
    assert info.returncode == 0, "no top-level window with the product title"
    props = subprocess.run(["xprop", "-name", TITLE, "_NET_WM_ICON", "WM_NORMAL_HINTS"], capture_output=True,
                           text=True).stdout
    assert "Icon (32 x 32)" in props
    assert "minimum size: 1200 by 800" in props and "maximum size" not in props
    rect = run.session.rect()
    assert (rect["width"], rect["height"]) == (1600, 1000)
    # Centred on the 1920 x 1080 screen.
    assert abs(rect["x"] - (1920 - 1600) // 2) <= 1 and abs(rect["y"] - (1080 - 1000) // 2) <= 1
    rect = run.session.set_rect(width=800, height=600)
    assert (rect["width"], rect["height"]) == (1200, 800)
    rect = run.session.set_rect(width=1700, height=900)
    assert (rect["width"], rect["height"]) == (1700, 900)


def test_start_page_content_and_policy(shell):
    run = shell()
    page = load_start_page(run.session)
    assert page["title"] == "Loading..."
    assert page["heading"] == "Starting Server..."
    assert page["spinner"] and page["scripts"] == 0
    assert page["background"] == "rgb(10, 10, 15)"
    nonce = page["styleNonce"]
    assert re.fullmatch(r"[0-9]+", nonce)
    directives = csp_directives(page["csp"])
    assert directives == {
        "default-src": ["'self'"],
        "connect-src": ["'self'", "http://localhost:5003"],
        "script-src": ["'self'", "'unsafe-inline'", "'unsafe-eval'"],
        "style-src": ["'self'", "'unsafe-inline'", f"'nonce-{nonce}'"],
    }
    again = load_start_page(run.session, "zorva://localhost/index.html?x=1#top")
    assert again["heading"] == "Starting Server..."
    assert again["styleNonce"] != nonce


def test_unknown_asset_falls_back_to_start_page(shell):
    run = shell()
    page = load_start_page(run.session, "zorva://localhost/about")
    assert page["heading"] == "Starting Server..."
    run.wait_for_output("Asset `about` not found; fallback to about.html\n")
    page = load_start_page(run.session, "zorva://localhost/%69ndex.html")
    assert page["heading"] == "Starting Server..."
    assert "Asset `index.html` not found" not in run.output()


def test_web_data_directory_is_private_and_keeps_local_storage(shell, install):
    run = shell()
    data_dir = install.home / ".local/share/com.brellwick.talmir-contributor"
    assert stat.S_IMODE(data_dir.stat().st_mode) == 0o700
    assert stat.S_IMODE((install.home / ".local/share").stat().st_mode) == 0o700
    load_start_page(run.session)
    run.session.execute("localStorage.setItem('talmir-test', 'kept')")
    run.stop()
    assert wait_until(lambda: (data_dir / "localstorage").exists())

    again = shell()
    load_start_page(again.session)
    assert again.session.execute("return localStorage.getItem('talmir-test')") == "kept"


def test_close_request_ends_the_process_with_status_0(direct):
    run = direct()
    run.wait_for_window()
    assert run.request_close() == 0
    assert run.wait() == 0


def test_no_display_is_a_fatal_start_up_error(direct):
    run = direct(DISPLAY=None, WAYLAND_DISPLAY=None)
    assert run.wait() != 0
    assert "Failed to initialize gtk backend!" in run.stderr()


def test_failed_build_is_a_fatal_start_up_error(direct, install):
    not_a_directory = install.tmp / "home-file"
    not_a_directory.write_text("")
    run = direct(HOME=str(not_a_directory))
    assert run.wait() != 0
    assert run.stderr().startswith("error while running zorva application: ")
