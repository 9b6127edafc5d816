#!/usr/bin/env python3
"""The page as a viewer meets it, in headless Chromium: the start screen (the
show's title frame, a play control, the note on bright flashes), a real click (a trusted mouse event through the DevTools protocol), then the
music, its fade and the end of the show.

The browser runs under its default autoplay rule. Before the click the
page's status line must read "click to start" and a sound context made
without a gesture must stay suspended (so the click is what lets sound
start); after the click the page's own context must be running with its
clock moving, and the console must show the show's own log to its last
lines. The show starts at --start (84 s by default) so the run is short.
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import DevTools, wait_for  # noqa: E402
from web_rehearse import CANVAS_JS  # noqa: E402
from web_stills import serve  # noqa: E402

# The share of the canvas's pixels the title frame lights (the word and its rails: about 10 %).
MIN_TITLE_LIT = 0.02
TITLE_LIT_JS = ("(function () { var p = %s; return (p.top + p.rest) / (Module.canvas.width * Module.canvas.height); })()"
                % CANVAS_JS.strip())

# The log lines a run to the end prints, in this order.
EXPECTED_IN_ORDER = ["music decoded:", "music faded out", "show ended with status 0"]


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
            dt.open(url)

            status = wait_for(lambda: dt.evaluate(
                "(document.getElementById('status')||{}).textContent === 'click to start' && "
                "getComputedStyle(document.getElementById('start')).display !== 'none'"), 120, dt)
            print("start screen shows \"click to start\": %s" % bool(status))
            if not status:
                failures.append("no start screen")
            # The first screen: the show's title frame on the canvas (read through a 2D canvas, as shown),
            # a play control over it and the note on bright flashes.
            lit = dt.evaluate(TITLE_LIT_JS)
            print("first screen: %.1f %% of the canvas lit by the title frame" % (100 * (lit or 0)))
            if not lit or lit < MIN_TITLE_LIT:
                failures.append("the first screen shows no title frame (%.1f %% lit)" % (100 * (lit or 0)))
            play = dt.evaluate("getComputedStyle(document.getElementById('play')).display !== 'none'")
            note = dt.evaluate("(function () { var n = document.getElementById('flashes'); "
                               "return n && n.offsetHeight > 0 ? n.textContent : ''; })()") or ""
            print("play control shown: %s; note: %s" % (bool(play), note))
            if not play:
                failures.append("no play control on the first screen")
            if "bright flashes" not in note:
                failures.append("no note on the show's bright flashes on the first screen")
            before = dt.evaluate("new AudioContext().state")
            print("a sound context made without a click: %s" % before)
            if before != "suspended":
                failures.append("the browser lets sound start without a gesture (%s), so the click proves nothing"
                                % before)
            if dt.evaluate("typeof Module.audioContext") != "undefined":
                failures.append("the page made its sound context before the click")

            dt.click(320, 240)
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
