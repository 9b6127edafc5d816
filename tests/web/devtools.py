"""Headless Chromium driven through the DevTools protocol, for the browser
tests: one page, its console, scripts evaluated in it, and trusted input
(mouse clicks, keys, files dropped) as a viewer's own."""
import base64
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_stills import CHROMIUM_FLAGS  # noqa: E402

# Keys by their DOM name: code, Windows virtual key code, text typed (letters only).
KEYS = {
    "ArrowLeft": ("ArrowLeft", 37, ""), "ArrowUp": ("ArrowUp", 38, ""), "ArrowRight": ("ArrowRight", 39, ""),
    "ArrowDown": ("ArrowDown", 40, ""), "Home": ("Home", 36, ""), "PageUp": ("PageUp", 33, ""),
    "PageDown": ("PageDown", 34, ""), "Pause": ("Pause", 19, ""), "Escape": ("Escape", 27, ""),
}
for letter in "fhlp":
    KEYS[letter] = ("Key" + letter.upper(), ord(letter.upper()), letter)


class DevTools:
    """The DevTools protocol over --remote-debugging-pipe: JSON messages ended by NUL, commands on
    fd 3 of the browser, answers and events on its fd 4. The browser's flags are the tests' own
    (headless) unless given."""

    def __init__(self, binary, profile, timeout, flags=None):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        cmd = [binary] + (flags or CHROMIUM_FLAGS) + ["--user-data-dir=" + profile, "--remote-debugging-pipe",
                                                      "about:blank"]

        def child_fds():
            # The browser reads our commands on its fd 3 and writes to us on its fd 4. Moved out of
            # the way first, so that neither end is overwritten by the other's dup2.
            os.dup2(to_browser_r, 100)
            os.dup2(from_browser_w, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)

        self.browser = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.deadline = time.time() + timeout
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", wait=False, session=False)
        except OSError:
            pass
        try:
            self.browser.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.browser.kill()
            self.browser.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)

    def _read_message(self):
        while b"\0" not in self.buffer:
            if time.time() > self.deadline:
                raise TimeoutError("the browser did not answer in time")
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise EOFError("the browser closed its end of the pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, wait=True, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        if not wait:
            return None
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def pump(self, seconds):
        """Events that arrive within the next seconds (at most), kept in self.events."""
        end = time.time() + seconds
        while time.time() < end:
            self.evaluate("0")  # a round trip: events sent before its answer are read on the way
            time.sleep(0.2)

    def console(self):
        lines = []
        for e in self.events:
            if e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", "")) for a in e["params"].get("args", [])))
        return lines

    def open(self, url, size=None):
        """Attaches to the browser's page (the first time) and loads url there, in a window of size
        (width, height) when given; the events so far are dropped."""
        if not self.session:
            targets = self.send("Target.getTargets")["targetInfos"]
            page = next(t for t in targets if t["type"] == "page")
            self.session = self.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})[
                "sessionId"]
            self.send("Runtime.enable")
            self.send("Page.enable")
            # A 640 x 480 page, as a viewer's window at the show's own size (screenshots show it 1:1).
            self.set_size(640, 480)
        if size:
            self.set_size(*size)
        self.events = []
        self.send("Page.navigate", {"url": url})

    def set_size(self, width, height):
        """The page's window as width x height CSS pixels, one device pixel each."""
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": 1,
                                                         "mobile": False})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def press(self, key):
        """A key pressed and let go, by its DOM name (KEYS)."""
        code, vk, text = KEYS[key]
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk,
                                              "nativeVirtualKeyCode": vk})

    def drop_file(self, path, x, y):
        """A file from the disk dragged onto the page and dropped at (x, y)."""
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.send("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def choose_file(self, path, open_chooser):
        """The file dialog that open_chooser() opens on the page (a click on a button that opens its
        file input) answered with path, as a person picks a file; False when no dialog opened."""
        self.send("Page.setInterceptFileChooserDialog", {"enabled": True})
        self.events = [e for e in self.events if e.get("method") != "Page.fileChooserOpened"]
        open_chooser()
        opened = wait_for(lambda: next((e for e in self.events if e.get("method") == "Page.fileChooserOpened"),
                                       None), 10, self)
        if not opened or "backendNodeId" not in opened["params"]:
            return False
        self.send("DOM.setFileInputFiles", {"files": [path], "backendNodeId": opened["params"]["backendNodeId"]})
        return True

    def next_frames(self, count=2):
        """Waits until the page has shown `count` more animation frames."""
        self.send("Runtime.evaluate", {"expression": "new Promise(function (done) { var n = %d; function f() "
                                                     "{ if (--n > 0) requestAnimationFrame(f); else done(0); } "
                                                     "requestAnimationFrame(f); })" % count,
                                       "awaitPromise": True})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

def wait_for(check, seconds, devtools):
    end = time.time() + seconds
    while time.time() < end:
        value = check()
        if value:
            return value
        devtools.pump(0.5)
    return check()



