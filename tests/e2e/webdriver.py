"""A small W3C WebDriver client over urllib, enough to drive the shell through WebKitWebDriver."""
import base64
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """A WebKitWebDriver server process, started with the environment the shell should get."""

    def __init__(self, env, log_path):
        self.port = free_port()
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(
            ["/usr/bin/WebKitWebDriver", f"--port={self.port}"], env=env, stdout=self.log, stderr=subprocess.STDOUT
        )
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                self.request("GET", "/status")
                return
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.05)
        raise WebDriverError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method)
        req.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            payload = json.loads(e.read() or b"{}").get("value", {})
            raise WebDriverError(f"{payload.get('error')}: {payload.get('message')}") from None

    def session(self, binary):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        value = self.request("POST", "/session", caps)
        return Session(self, value["sessionId"])

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


class Session:
    def __init__(self, driver, session_id):
        self.driver = driver
        self.id = session_id
        self.call("POST", "/timeouts", {"script": 30000, "pageLoad": 30000})

    def call(self, method, path, body=None, timeout=60):
        return self.driver.request(method, f"/session/{self.id}{path}", body, timeout)

    def execute(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """`script` ends by calling arguments[arguments.length - 1] with its result."""
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)})

    def invoke(self, cmd, args=None, timeout_ms=10000):
        """Calls the page's invoke function; returns ("ok", value), ("err", value) or ("pending", None)."""
        return self.execute_async(
            """
            const [cmd, args, ms, done] = arguments;
            const timer = setTimeout(() => done(['pending', null]), ms);
            const settle = (kind) => (v) => { clearTimeout(timer); done([kind, v instanceof Error ? 'Error: ' + v.message : v]); };
            try { window.__ZORVA_INVOKE__(cmd, args === null ? undefined : args).then(settle('ok'), settle('err')); }
            catch (e) { settle('throw')(e); }
            """,
            cmd,
            args,
            timeout_ms,
        )

    @property
    def url(self):
        return self.call("GET", "/url")

    def navigate(self, url):
        self.call("POST", "/url", {"url": url})

    def wait_for_url(self, prefix, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            url = self.url
            if url.startswith(prefix):
                return url
            time.sleep(0.1)
        raise AssertionError(f"window never reached {prefix}; last at {url}")

    def rect(self):
        return self.call("GET", "/window/rect")

    def set_rect(self, **rect):
        return self.call("POST", "/window/rect", rect)

    def screenshot(self, path):
        data = self.call("GET", "/screenshot")
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("DELETE", "", timeout=20)
        except (WebDriverError, urllib.error.URLError, OSError):
            pass
