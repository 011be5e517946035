"""A small driver for headless Chromium over the DevTools protocol, and a local web server
that can be cut off. Only the Python standard library and python3-websocket."""

import base64
import email.utils
import functools
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket


class CdpError(RuntimeError):
    pass


def chromium_args(profile, port=0):
    args = [
        shutil.which("chromium") or "/usr/bin/chromium",
        "--headless=new",
        "--use-gl=swiftshader",
        "--enable-unsafe-swiftshader",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--no-default-browser-check",
        "--autoplay-policy=user-gesture-required",
        "--user-data-dir=" + profile,
        "--remote-debugging-port=%d" % port,
        "about:blank",
    ]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium refuses to run its sandbox as root
    return args


class Browser:
    """One headless Chromium with a fresh profile, driving its first page. `preferences` are
    written into the profile before it starts (content settings, such as blocked site data)."""

    def __init__(self, timeout=30, preferences=None):
        self.profile = tempfile.mkdtemp(prefix="lumopath-chromium-")
        if preferences:
            os.makedirs(os.path.join(self.profile, "Default"))
            with open(os.path.join(self.profile, "Default", "Preferences"), "w") as f:
                json.dump(preferences, f)
        self.proc = subprocess.Popen(chromium_args(self.profile), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + timeout
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None or time.time() > deadline:
                self.close()
                raise CdpError("chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read().split()[0])
        pages = []
        while not pages:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
                pages = [t for t in json.load(r) if t["type"] == "page"]
            if time.time() > deadline:
                raise CdpError("chromium shows no page")
        self._connect(pages[0]["webSocketDebuggerUrl"], timeout)

    def _connect(self, url, timeout):
        self.ws = websocket.create_connection(url, timeout=timeout, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []
        self.send("Page.enable")
        self.send("Runtime.enable")

    def tab(self, url, timeout=30):
        """A second tab of the same browser (same profile), on `url`."""
        target = self.send("Target.createTarget", {"url": url})["targetId"]
        deadline = time.time() + timeout
        while True:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
                found = [t for t in json.load(r) if t["id"] == target]
            if found or time.time() > deadline:
                break
            time.sleep(0.05)
        if not found:
            raise CdpError("no second tab")
        return Tab(self, target, found[0]["webSocketDebuggerUrl"], timeout)

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _receive(self):
        message = json.loads(self.ws.recv())
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            d = message["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get("description", d["text"]))
        elif "method" in message:
            self.events.append(message)
        return message

    def send(self, method, params=None):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params or {}}))
        while True:
            message = self._receive()
            if message.get("id") == mine:
                if "error" in message:
                    raise CdpError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})

    def evaluate(self, expression, await_promise=True):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise})
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise CdpError("%s: %s" % (expression[:60],
                                       d.get("exception", {}).get("description", d.get("text"))))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.time() + timeout
        last_error = None
        while time.time() < deadline:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except CdpError as e:
                last_error = e
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %s (%s); console: %s" % (
            what or expression, last_error, "\n".join(self.console[-15:])))

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def phone(self, width, height, scale, mobile=True):
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile,
            "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5})

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def screenshot(self):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        return base64.b64decode(data)


class Tab(Browser):
    """Another page of a Browser; closing it closes the tab only."""

    def __init__(self, browser, target, url, timeout):
        self.browser, self.target = browser, target
        self._connect(url, timeout)

    def close(self):
        if getattr(self, "ws", None):
            self.ws.close()
            self.ws = None
            self.browser.send("Target.closeTarget", {"targetId": self.target})


def decode_png(data):
    """8-bit RGB/RGBA PNG -> (width, height, channels, rows of bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unsupported PNG kind")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def pixel(png, x, y):
    width, height, channels, rows = png
    i = x * channels
    return tuple(rows[y][i:i + 3])


class Site:
    """Serves a folder on localhost until stopped (stopping is the network going away), as a
    web server set up for the game would: the .br or .gz copy beside a file when the browser
    takes it, hashed names kept for good, the page and the service worker looked at again.
    `sent` counts the bytes of the bodies sent; `requests` lists the paths asked for."""

    def __init__(self, root, port=0):
        handler = functools.partial(Quiet, directory=root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.server.daemon_threads = True
        self.server.sent = 0
        self.server.requests = []
        self.server.lock = threading.Lock()
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @property
    def sent(self):
        return self.server.sent

    @property
    def requests(self):
        return list(self.server.requests)

    def reset_counts(self):
        with self.server.lock:
            self.server.sent = 0
            self.server.requests = []

    def url(self, query=""):
        return "http://127.0.0.1:%d/%s" % (self.port, query)

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


class Quiet(http.server.SimpleHTTPRequestHandler):
    """The game's web server: see the README's "Serving the browser build"."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                             ".js": "text/javascript", ".data": "application/octet-stream",
                             ".svg": "image/svg+xml"})
    HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        self.lp_encoding = None
        if os.path.isfile(path):
            accepted = self.headers.get("Accept-Encoding", "")
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in accepted and os.path.isfile(path + suffix):
                    self.lp_encoding = (encoding, path + suffix, self.guess_type(path))
                    break
        if not self.lp_encoding:
            return super().send_head()
        encoding, copy, kind = self.lp_encoding
        f = open(copy, "rb")
        modified = os.fstat(f.fileno()).st_mtime
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= int(modified):
                    f.close()
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Last-Modified", self.date_time_string(os.fstat(f.fileno()).st_mtime))
        self.end_headers()
        return f

    def end_headers(self):
        name = self.path.split("?", 1)[0]
        if self.HASHED.search(name):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def copyfile(self, source, outputfile):
        counted = Counted(outputfile)
        super().copyfile(source, counted)
        with self.server.lock:
            self.server.sent += counted.n

    def do_GET(self):
        with self.server.lock:
            self.server.requests.append(self.path)
        super().do_GET()

    def log_message(self, *args):
        pass


class Counted:
    def __init__(self, out):
        self.out, self.n = out, 0

    def write(self, data):
        self.n += len(data)
        return self.out.write(data)


def serve(root, port, host="127.0.0.1"):
    """Serves the site for a person (scripts/web.sh) until Ctrl-C."""
    handler = functools.partial(Quiet, directory=root)
    Quiet.log_message = http.server.SimpleHTTPRequestHandler.log_message
    with http.server.ThreadingHTTPServer((host, port), handler) as server:
        server.sent, server.requests, server.lock = 0, [], threading.Lock()
        server.serve_forever()


def compress_copies(path):
    """The .br and .gz copies beside a file, as the build makes them."""
    subprocess.run(["brotli", "-f", "-q", "11", "-o", path + ".br", path], check=True)
    subprocess.run(["gzip", "-9", "-n", "-k", "-f", path], check=True)


def publish_page_change(root, marker):
    """What a new build that only changed the page puts on the server: index.html with
    `marker` in it, and the service worker naming a new cache."""
    page = os.path.join(root, "index.html")
    with open(page) as f:
        html = f.read()
    with open(page, "w") as f:
        f.write(html.replace("<head>", "<head>\n<!-- %s -->" % marker, 1))
    compress_copies(page)
    worker = os.path.join(root, "sw.js")
    if not os.path.exists(worker):
        return
    with open(worker) as f:
        js = f.read()
    js = re.sub(r"const CACHE = 'lumopath-([0-9a-f]+)'",
                lambda m: "const CACHE = 'lumopath-%s'" % marker, js, count=1)
    with open(worker, "w") as f:
        f.write(js)
    compress_copies(worker)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


if __name__ == "__main__":
    import sys
    try:
        serve(sys.argv[1], int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1")
    except KeyboardInterrupt:
        pass
