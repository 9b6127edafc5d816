#!/usr/bin/env python3
"""The page as a player for tools/measure/av_sync.py: serves the web build, opens it
in Chromium (not headless: an 800x600 kiosk window, no browser bars, at the
top left of the X display; sound to the PulseAudio server of the
environment), lets it start without a click (autostart=1, the browser told
to allow sound without a gesture) and returns when the page says the show
ended.

  tools/measure/av_sync_web.py --web-dir build-web [--seed 1] [--size WxH] [--chromium chromium]

The 4:3 canvas fills the window (av_sync.py --window-size 800x600), drawn at
the size it is shown unless --size fixes its drawing size (the page's
size=WxH; scaled to the window), which tells the sync apart from the
drawing's cost. The page's own lowering of its size is printed. A kiosk
window the size of the screen comes out a pixel short on each side on a
screen without a window manager, hence a smaller one. Exits 0 when the show
ended, 1 when the browser quit or the time ran out first.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from web_stills import CHROMIUM_FLAGS, serve, stop_browser  # noqa: E402

# The browser tests' flags, but in a window on the screen.
FLAGS = [f for f in CHROMIUM_FLAGS if not f.startswith(("--headless", "--window-size"))] + [
    "--kiosk", "--window-position=0,0", "--window-size=800,600", "--autoplay-policy=no-user-gesture-required",
    "--disable-infobars", "--noerrdialogs"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=240.0)
    ap.add_argument("--size", type=lambda v: "%dx%d" % tuple(int(n) for n in v.split("x")),
                    help="the canvas's drawing size, WxH")
    o = ap.parse_args()
    server = serve(o.web_dir)
    url = "http://127.0.0.1:%d/index.html?seed=%d&autostart=1" % (server.server_address[1], o.seed)
    if o.size:
        url += "&size=" + o.size
    ended = False
    with tempfile.TemporaryDirectory() as tmp:
        browser = subprocess.Popen([o.chromium] + FLAGS + ["--user-data-dir=" + os.path.join(tmp, "profile"), url],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
        deadline = time.time() + o.timeout
        try:
            for line in browser.stderr:
                if "CONSOLE" in line and "audio output:" in line:
                    print("page: " + line[line.index("audio output:"):].split('", source')[0].rstrip())
                if "CONSOLE" in line and "frames late" in line:
                    print("page: " + line[line.index("frames late"):].split('", source')[0].rstrip())
                if "CONSOLE" in line and "show ended" in line:
                    ended = True
                    break
                if time.time() > deadline:
                    break
        finally:
            stop_browser(browser)
            server.shutdown()
    print("the show ended" if ended else "the page did not say the show ended")
    return 0 if ended else 1


if __name__ == "__main__":
    sys.exit(main())
