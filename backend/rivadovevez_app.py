"""Status page of a TALMIR contributor node, served to the shell's window on 127.0.0.1:5003."""

import html
import os
import platform
import socket
import time

from flask import Flask, jsonify

HOST, PORT = "127.0.0.1", 5003
STARTED = time.time()

app = Flask(__name__)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def parent_name():
    return read_text(f"/proc/{os.getppid()}/comm").strip() or "unknown"


def uptime_seconds():
    fields = read_text("/proc/uptime").split()
    return float(fields[0]) if fields else 0.0


def memory_kib():
    info = {}
    for line in read_text("/proc/meminfo").splitlines():
        key, _, rest = line.partition(":")
        parts = rest.split()
        if parts and parts[0].isdigit():
            info[key] = int(parts[0])
    return info.get("MemTotal", 0), info.get("MemAvailable", 0)


def duration(seconds):
    seconds = int(seconds)
    days, seconds = divmod(seconds, 86400)
    hours, seconds = divmod(seconds, 3600)
    minutes, seconds = divmod(seconds, 60)
    return (f"{days}d " if days else "") + f"{hours:02}:{minutes:02}:{seconds:02}"


def status():
    total, available = memory_kib()
    try:
        load = [round(x, 2) for x in os.getloadavg()]
    except OSError:
        load = []
    parent = parent_name()
    return {
        "host": socket.gethostname(),
        "uptime_seconds": round(uptime_seconds()),
        "backend_uptime_seconds": round(time.time() - STARTED),
        "load_average": load,
        "memory_total_kib": total,
        "memory_available_kib": available,
        "python": platform.python_version(),
        "parent_process": parent,
        "under_talmir_shell": parent.startswith("talmir"),
    }


PAGE = """<!DOCTYPE html><html><head><meta charset="UTF-8"><title>TALMIR node status</title>
<meta http-equiv="refresh" content="10"><style>
body{{margin:0;background:#0a0a0f;color:#d8dde6;font-family:system-ui,sans-serif}}
main{{max-width:720px;margin:64px auto;padding:0 24px}}
h1{{color:#00ff88;font-weight:600;letter-spacing:.04em}} .sub{{color:#7a8290}}
table{{width:100%;border-collapse:collapse;margin-top:24px}}
td{{padding:12px 8px;border-bottom:1px solid #1c1f2a}} td:first-child{{color:#7a8290;width:40%}}
.ok{{color:#00ff88}} .dot{{display:inline-block;width:10px;height:10px;border-radius:50%;
background:#00ff88;box-shadow:0 0 8px #00ff88;margin-right:12px;vertical-align:middle}}
</style></head><body><main>
<h1><span class="dot"></span>Node online</h1>
<p class="sub">TALMIR Vidozudezer Uroz &middot; local backend on port {port}</p>
<table>{rows}</table></main></body></html>"""


@app.route("/")
def index():
    s = status()
    total, available = s["memory_total_kib"], s["memory_available_kib"]
    shell = "TALMIR shell" if s["under_talmir_shell"] else "standalone"
    rows = [
        ("Host name", s["host"]),
        ("System uptime", duration(s["uptime_seconds"])),
        ("Backend uptime", duration(s["backend_uptime_seconds"])),
        ("Load average", " / ".join(str(x) for x in s["load_average"]) or "n/a"),
        ("Memory", f"{(total - available) / 1024:.0f} MiB used of {total / 1024:.0f} MiB"),
        ("Python", s["python"]),
        ("Running under", f"{shell} (parent: {s['parent_process']})"),
    ]
    cells = "".join(f"<tr><td>{html.escape(k)}</td><td>{html.escape(v)}</td></tr>" for k, v in rows)
    return PAGE.format(port=PORT, rows=cells)


@app.route("/api/status")
def api_status():
    return jsonify(status())


if __name__ == "__main__":
    # No debugger and no reloader: the reloader would run the app in a second process that the
    # shell's SIGKILL would not reach.
    app.run(host=HOST, port=PORT, debug=False, use_reloader=False)
