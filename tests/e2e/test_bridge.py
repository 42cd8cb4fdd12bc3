"""The page bridge in the real window: local calls, refusals, dropped messages, remote pages."""
import hashlib
import os
import socket
import subprocess

import pytest

from conftest import TITLE, WM_CLOSE, process_state, wait_until

SCOPE_TEXT = "Scope not defined for window `main` and URL `http://localhost:5003/`. See "


def expected_hardware_id():
    parts = [socket.gethostname()]
    for path, prefix in (("/etc/os-release", "VERSION_ID="), ("/etc/lsb-release", "DISTRIB_RELEASE=")):
        try:
            lines = open(path, encoding="utf-8").read().split("\n")
        except (OSError, UnicodeDecodeError):
            continue
        found = [line.removesuffix("\r")[len(prefix):] for line in lines if line.startswith(prefix)]
        if found:
            parts.append(found[0].replace('"', ""))
            break
    parts.append(os.uname().release)
    return hashlib.sha256("|".join(parts).encode()).hexdigest()[:32]


@pytest.fixture
def local(shell):
    """A shell whose window shows the start page again after the start-up redirect."""
    run = shell()
    run.session.wait_for_url("http://localhost:5003/")
    run.session.navigate("zorva://localhost")
    return run


def callback_names(session):
    return session.execute("return Object.getOwnPropertyNames(window).filter(n => /^_[0-9]+$/.test(n))")


def test_local_page_calls_commands(local):
    session = local.session
    before = callback_names(session)  # the page-load notification's, which gets no reply
    assert session.invoke("get_hardware_id") == ["ok", expected_hardware_id()]
    # Arguments are ignored.
    assert session.invoke("get_hardware_id", {"x": 1}) == ["ok", expected_hardware_id()]
    assert callback_names(session) == before
    for cmd, text in [
        ("Get_Hardware_Id", "command Get_Hardware_Id not found"),
        ("get_hardware_id ", "command get_hardware_id  not found"),
        ("plugin:foo|bar", "plugin foo not found"),
    ]:
        assert session.invoke(cmd) == ["err", text]
    assert session.invoke(42) == ["err", "Error: Invalid argument type."]
    # Until a later release fills it, the built-in dispatcher knows no module.
    assert session.invoke("zorva", {"__zorvaModule": "Dialog", "message": {"cmd": "messageDialog"}}) == [
        "err", "The `Dialog` module is not enabled. You must enable one of its APIs in the allowlist."]


def test_start_flask_server_from_a_local_page_and_close_kills_every_backend(local, install):
    assert wait_until(lambda: len(install.backend_pids()) == 1)
    assert local.session.invoke("start_flask_server") == ["ok", "Flask server started"]
    pids = install.backend_pids()
    assert len(pids) == 2
    assert all(process_state(pid) not in (None, "Z") for pid in pids)
    assert subprocess.run([str(WM_CLOSE), TITLE]).returncode == 0
    assert wait_until(lambda: all(process_state(pid) is None for pid in pids)), "a backend was left behind"


def test_messages_without_the_right_key_are_dropped(local):
    session = local.session
    result = session.execute_async("""
        const done = arguments[0];
        const seen = [];
        const cb = window.__ZORVA__.transformCallback(() => seen.push('ok'), true);
        const err = window.__ZORVA__.transformCallback(() => seen.push('err'), true);
        const message = {cmd: 'get_hardware_id', callback: cb, error: err};
        window.ipc.postMessage(JSON.stringify(message));
        window.ipc.postMessage(JSON.stringify({...message, __ZORVA_INVOKE_KEY__: 'wrong\\nkey'}));
        setTimeout(() => done(seen), 1000);
    """)
    assert result == []
    local.wait_for_output("received ipc message without a __ZORVA_INVOKE_KEY__\n")
    local.wait_for_output('received ipc message with an invalid __ZORVA_INVOKE_KEY__: "wrong\\nkey"\n')
    lines = [line for line in local.output().splitlines() if "__ZORVA_INVOKE_KEY__" in line]
    assert len(lines) == 2


def test_bad_json_is_reported_on_the_console_only(local):
    session = local.session
    result = session.execute_async("""
        const done = arguments[0];
        const errors = [];
        const original = console.error;
        console.error = (text) => errors.push(String(text));
        window.ipc.postMessage('not json');
        window.ipc.postMessage(JSON.stringify({cmd: 'get_hardware_id', error: 1}));
        setTimeout(() => { console.error = original; done(errors); }, 1000);
    """)
    assert len(result) == 2
    assert all(text.startswith("JSON error: ") for text in result)
    assert "callback" in result[1]


def test_backend_page_is_refused_with_the_scope_text(shell):
    run = shell()
    session = run.session
    session.wait_for_url("http://localhost:5003/")
    for cmd, args in [
        ("get_hardware_id", None),
        ("start_flask_server", None),
        ("zorva", {"__zorvaModule": "App", "message": {"cmd": "getAppVersion"}}),
        ("plugin:foo|bar", None),
    ]:
        kind, text = session.invoke(cmd, args)
        assert kind == "err" and text.startswith(SCOPE_TEXT), (cmd, text)
        assert " and " in text[len(SCOPE_TEXT):]
