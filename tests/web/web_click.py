#!/usr/bin/env python3
"""The page as a viewer meets it, in headless Chromium: the start screen, a
real click (a trusted mouse event through the DevTools protocol), then the
music, its fade and the end of the show.

The browser runs under its default autoplay rule. Before the click the
page's status line must read "click to start" and a sound context made
without a gesture must stay suspended (so the click is what lets sound
start); after the click the page's own context must be running with its
clock moving, and the console must show the show's own log to its last
lines. The show starts at --start (84 s by default) so the run is short.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_stills import CHROMIUM_FLAGS, serve  # noqa: E402

# The log lines a run to the end prints, in this order.
EXPECTED_IN_ORDER = ["music decoded:", "music faded out", "show ended with status 0"]


class DevTools:
    """The DevTools protocol over --remote-debugging-pipe: JSON messages ended by NUL, commands on
    fd 3 of the browser, answers and events on its fd 4."""

    def __init__(self, binary, profile, timeout):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        cmd = [binary] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"]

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


def wait_for(check, seconds, devtools):
    end = time.time() + seconds
    while time.time() < end:
        value = check()
        if value:
            return value
        devtools.pump(0.5)
    return check()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--start", type=float, default=84.0)
    o = ap.parse_args()
    server = serve(o.web_dir)
    url = "http://127.0.0.1:%d/index.html?start=%g&seed=7" % (server.server_address[1], o.start)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=300)
        try:
            targets = dt.send("Target.getTargets")["targetInfos"]
            page = next(t for t in targets if t["type"] == "page")
            dt.session = dt.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]
            dt.send("Runtime.enable")
            dt.send("Page.enable")
            dt.send("Page.navigate", {"url": url})

            status = wait_for(lambda: dt.evaluate(
                "(document.getElementById('status')||{}).textContent === 'click to start' && "
                "getComputedStyle(document.getElementById('start')).display !== 'none'"), 120, dt)
            print("start screen shows \"click to start\": %s" % bool(status))
            if not status:
                failures.append("no start screen")
            before = dt.evaluate("new AudioContext().state")
            print("a sound context made without a click: %s" % before)
            if before != "suspended":
                failures.append("the browser lets sound start without a gesture (%s), so the click proves nothing"
                                % before)
            if dt.evaluate("typeof Module.audioContext") != "undefined":
                failures.append("the page made its sound context before the click")

            for kind in ("mousePressed", "mouseReleased"):
                dt.send("Input.dispatchMouseEvent", {"type": kind, "x": 320, "y": 240, "button": "left",
                                                     "clickCount": 1})
            state = wait_for(lambda: dt.evaluate("Module.audioContext && Module.audioContext.state === 'running'"
                                                 " && Module.audioContext.currentTime > 0.5"), 30, dt)
            print("after the click the page's sound context runs, its clock moving: %s" % bool(state))
            if not state:
                failures.append("the sound context is not running after the click (%s)"
                                % dt.evaluate("Module.audioContext ? Module.audioContext.state : 'none'"))

            ended = wait_for(lambda: any(line.startswith("show ended") for line in dt.console()),
                             90 - o.start + 60, dt)
            lines = dt.console()
            print("console:\n" + "".join("  " + line + "\n" for line in lines))
            if not ended:
                failures.append("the show did not end")
            position = 0
            for expected in EXPECTED_IN_ORDER:
                found = next((i for i in range(position, len(lines)) if lines[i].startswith(expected)), None)
                if found is None:
                    failures.append("no \"%s\" line after the ones before it" % expected)
                else:
                    position = found + 1
        finally:
            dt.close()
            server.shutdown()
    for f in failures:
        print("FAILED: " + f)
    print("passed" if not failures else "%d failures" % len(failures))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
