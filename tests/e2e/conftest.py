"""Fixtures that run the real shell in a real window: a virtual display, an installed copy of the
program whose resources come from $APPDIR (a stand-in backend), and WebDriver sessions."""
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pytest

from webdriver import Driver

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TALMIR_BUILD_DIR", ROOT / "target" / "release"))
BINARY = BUILD / "talmir-contributor-node"
WM_CLOSE = BUILD / "wm-close"
FIXTURES = Path(__file__).parent / "fixtures"
TITLE = "TALMIR Vidozudezer Uroz"
PACKAGE = "talmir-contributor-node"


@pytest.fixture(scope="session", autouse=True)
def display():
    if os.environ.get("DISPLAY"):
        yield os.environ["DISPLAY"]
        return
    number = 90 + os.getpid() % 9
    xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = f":{number}"
    time.sleep(1)
    yield os.environ["DISPLAY"]
    xvfb.terminate()
    xvfb.wait()


def process_state(pid):
    """The process's state letter ("Z" for a zombie), or None once it is gone for good."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return None


class Install:
    """A copy of the program outside any target/ folder, so its resources resolve through $APPDIR."""

    def __init__(self, tmp):
        self.tmp = tmp
        self.bin = tmp / "bin"
        self.bin.mkdir()
        self.binary = self.bin / PACKAGE
        shutil.copy2(BINARY, self.binary)
        self.appdir = tmp / "appdir"
        self.resources = self.appdir / "usr" / "lib" / PACKAGE
        self.resources.mkdir(parents=True)
        shutil.copy2(FIXTURES / "backend.py", self.resources / "rivadovevez_app.py")
        self.home = tmp / "home"
        self.home.mkdir()
        self.pids = tmp / "pids"
        self.pids.mkdir()

    def env(self, **overrides):
        env = dict(os.environ)
        env.update(HOME=str(self.home), APPDIR=str(self.appdir), FIXTURE_PID_DIR=str(self.pids),
                   ZORVA_AUTOMATION="true")
        env.pop("XDG_DATA_HOME", None)
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def backend_pids(self):
        return [int(p.name) for p in self.pids.iterdir()]

    def shell_pids(self):
        pids = []
        for proc in Path("/proc").iterdir():
            try:
                if proc.name.isdigit() and os.readlink(proc / "exe") == str(self.binary):
                    pids.append(int(proc.name))
            except OSError:
                pass
        return pids

    def wait_for_exit(self, timeout=10):
        """Waits until no copy of this program runs any more; kills what is left after `timeout`."""
        if not wait_until(lambda: not self.shell_pids(), timeout):
            for pid in self.shell_pids():
                os.kill(pid, signal.SIGKILL)
            wait_until(lambda: not self.shell_pids(), 5)

    def kill_backends(self):
        for pid in self.backend_pids():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class Shell:
    """One run of the program, driven through WebKitWebDriver; its output lands in `log`."""

    def __init__(self, install, env, name):
        self.install = install
        self.log_path = install.tmp / f"{name}.log"
        self.driver = Driver(env, self.log_path)
        self.session = self.driver.session(str(install.binary))

    def output(self):
        return self.log_path.read_text(errors="replace")

    def wait_for_output(self, text, timeout=10):
        if not wait_until(lambda: text in self.output(), timeout):
            raise AssertionError(f"{text!r} never appeared in the output:\n{self.output()}")

    def stop(self):
        self.session.close()
        self.driver.stop()
        self.install.wait_for_exit()


@pytest.fixture
def install(tmp_path):
    inst = Install(tmp_path)
    yield inst
    inst.kill_backends()


@pytest.fixture
def shell(install):
    """Starts the program under WebDriver: shell(**env_overrides) -> Shell."""
    runs = []

    def start(name="shell", **overrides):
        run = Shell(install, install.env(**overrides), f"{name}{len(runs)}")
        runs.append(run)
        return run

    yield start
    for run in runs:
        run.stop()


class Direct:
    """The program started directly (no WebDriver), as a user starts it from a terminal."""

    def __init__(self, install, env):
        self.out_path = install.tmp / "stdout.log"
        self.err_path = install.tmp / "stderr.log"
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([str(install.binary)], env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL)

    def wait_for_window(self, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if subprocess.run(["xwininfo", "-name", TITLE], capture_output=True).returncode == 0:
                return
            assert self.process.poll() is None, f"exited early with {self.process.returncode}"
            time.sleep(0.1)
        raise AssertionError("the window never appeared")

    def request_close(self):
        return subprocess.run([str(WM_CLOSE), TITLE]).returncode

    def wait(self, timeout=15):
        return self.process.wait(timeout)

    def stdout(self):
        return self.out_path.read_text(errors="replace")

    def stderr(self):
        return self.err_path.read_text(errors="replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


@pytest.fixture
def direct(install):
    runs = []

    def start(**overrides):
        overrides.setdefault("ZORVA_AUTOMATION", None)
        run = Direct(install, install.env(**overrides))
        runs.append(run)
        return run

    yield start
    for run in runs:
        run.kill()


def wait_until(predicate, timeout=10, interval=0.1):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(interval)
    return predicate()
