"""Launching the backend, the start-up redirect, and stopping every backend with the shell."""
import os
import signal
import time

from conftest import process_state, wait_until

BACKEND = "http://localhost:5003/"


def backend_started(install, count=1):
    return wait_until(lambda: len(install.backend_pids()) >= count, timeout=10)


def test_launch_line_and_redirect_after_the_start_page(shell, install):
    run = shell()
    # The start page shows while the backend starts.
    assert run.session.url.startswith("zorva://localhost")
    assert run.session.execute("return document.querySelector('h2').textContent") == "Starting Server..."
    run.wait_for_output("Flask server started successfully\n")
    run.session.wait_for_url(BACKEND)
    assert run.session.execute("return document.getElementById('backend').textContent") == "Fixture backend"
    assert backend_started(install)


def test_missing_python3_reports_the_os_error_and_still_redirects(shell, install, tmp_path):
    empty = tmp_path / "empty-path"
    empty.mkdir()
    run = shell(PATH=str(empty))
    run.wait_for_output(
        "Failed to start Flask server: Failed to start Flask server: No such file or directory (os error 2)\n")
    run.session.wait_for_url(BACKEND)
    assert install.backend_pids() == []


def test_missing_script_is_reported_as_an_exit(shell, install):
    (install.resources / "rivadovevez_app.py").unlink()
    run = shell()
    run.wait_for_output("Failed to start Flask server: Flask server exited during start-up: exit status: 2\n")
    assert "Flask server started successfully" not in run.output()


def test_close_request_kills_the_backend_and_exits_0(direct, install):
    run = direct()
    run.wait_for_window()
    assert wait_until(lambda: "Flask server started successfully" in run.stdout(), timeout=10)
    [backend] = install.backend_pids()
    assert process_state(backend) not in (None, "Z")
    assert run.request_close() == 0
    assert run.wait() == 0
    assert wait_until(lambda: process_state(backend) is None, timeout=5), "backend left behind"


def test_window_stays_responsive_while_waiting_for_the_backend(direct):
    run = direct()
    run.wait_for_window()
    start = time.monotonic()
    # A close request during the 3-second wait is handled at once.
    assert run.request_close() == 0
    assert run.wait(timeout=10) == 0
    assert time.monotonic() - start < 2.5


def test_termination_signal_leaves_no_backend_behind(direct, install):
    run = direct()
    run.wait_for_window()
    assert wait_until(lambda: "Flask server started successfully" in run.stdout(), timeout=10)
    [backend] = install.backend_pids()
    os.kill(run.process.pid, signal.SIGTERM)
    assert run.wait() == 128 + signal.SIGTERM
    assert wait_until(lambda: process_state(backend) is None, timeout=5), "backend left behind"
