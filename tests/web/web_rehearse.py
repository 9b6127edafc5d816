#!/usr/bin/env python3
"""Rehearsal and script files in the page (index.html?rehearse=1), in headless
Chromium, driven with real keys, clicks and dropped files through the
DevTools protocol, as the desktop's rehearsal tests drive the window:

- P pauses picture and music on the frame on the canvas and goes on again;
- each seek key lands on its frame of the 60-per-second grid, the music
  with it, and the picture is the page's still of that frame;
- L loops the effect's window; H puts the heads-up line on the top band
  only, and takes it away without a trace;
- a script file dropped while rehearsing plays at the same time, a bad one
  shows its FILE:LINE: problem on the page and the tables stay;
- script=URL starts with a file (a bad one: its problem on the page, the
  built-in tables); without the heads-up font the line is only missing;
- a file dropped on the playing show starts it again under its tables;
- F toggles fullscreen.

Each page is loaded from a folder that links the web build's files beside
the script files the test writes (from the show's own --write-script), so
script=URL has something to fetch. --shots DIR keeps screenshots of the
paused page with the heads-up line for a person to look at.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import DevTools, wait_for  # noqa: E402
from web_stills import serve  # noqa: E402

SEED = 7
FPS = 60
BAD_PROBLEM = "bad.script:7: efekt_02 is scheduled twice (also on line 6)"

# The canvas as it is on the screen: a hash of its pixels, and its lit pixels
# in the top 20 rows (the heads-up line's band) and below them.
CANVAS_JS = """(function () {
  var c = document.createElement('canvas');
  c.width = Module.canvas.width;
  c.height = Module.canvas.height;
  var g = c.getContext('2d');
  g.drawImage(Module.canvas, 0, 0);
  var d = g.getImageData(0, 0, c.width, c.height).data, hash = 2166136261, top = 0, rest = 0;
  for (var i = 0; i < d.length; i += 4) {
    for (var k = 0; k < 3; ++k) hash = Math.imul(hash ^ d[i + k], 16777619) >>> 0;
    if (Math.max(d[i], d[i + 1], d[i + 2]) > 40) {
      if (Math.floor(i / 4 / c.width) < 20) ++top; else ++rest;
    }
  }
  return { hash: hash, top: top, rest: rest };
})()"""

MUSIC_JS = """(function () {
  var a = Module.showAudio, h = Object.keys(a.channels)[0];
  return h === undefined ? null : a.position(+h);
})()"""


def grid_time(t):
    """The show time of the first frame at or after t on the frame grid (as the show computes it)."""
    f = t * FPS
    nearest = round(f)
    return (nearest if abs(f - nearest) < 1e-6 else math.ceil(f)) / FPS


class Run:
    def __init__(self, dt, base_url):
        self.dt = dt
        self.base_url = base_url
        self.failures = []
        self.began = time.time()

    def check(self, ok, what):
        print("%5.1f s %s: %s" % (time.time() - self.began, "ok" if ok else "FAILED", what))
        sys.stdout.flush()
        if not ok:
            self.failures.append(what)
        return ok

    def state(self):
        return self.dt.evaluate("Module.rehearsalState ? Module.rehearsalState() : {}") or {}

    def canvas(self):
        return self.dt.evaluate(CANVAS_JS)

    def music(self):
        return self.dt.evaluate(MUSIC_JS)

    def notice(self):
        return self.dt.evaluate("getComputedStyle(notice).display === 'none' ? '' : notice.textContent")

    def logged(self, prefix):
        return any(line.startswith(prefix) for line in self.dt.console())

    def key(self, name):
        self.dt.press(name)
        self.dt.next_frames(3)

    def start(self, query, before_click=None):
        """Loads the page with query, waits for its start screen, runs before_click in it, clicks.
        In rehearsal, waits for the first frame too."""
        self.dt.open(self.base_url + "?" + query)
        ready = wait_for(lambda: self.dt.evaluate("(document.getElementById('status') || {}).textContent"
                                                  ".indexOf('click to start') === 0"), 120, self.dt)
        self.status = self.dt.evaluate("document.getElementById('status').textContent")
        if not self.check(bool(ready), "%s: the start screen (\"%s\")" % (query, self.status)):
            return False
        if before_click:
            self.dt.evaluate(before_click)
        self.dt.click(320, 240)
        if "rehearse=1" in query:
            if not self.check(bool(wait_for(lambda: "time" in self.state(), 60, self.dt)),
                              "%s: rehearsing after the click" % query):
                return False
            self.dt.next_frames(3)
        return True

    def seek(self, key, target):
        """From a pause: key lands on target's frame, drawn, with the music there."""
        self.key(key)
        s = self.state()
        want = grid_time(target)
        music = self.music()
        return self.check(s.get("time") == want and s.get("frame") == want and s.get("paused") and
                          music is not None and abs(music - want) < 1e-6,
                          "%s lands on %.4f s, the music there (time %s, frame %s, music %s)"
                          % (key, want, s.get("time"), s.get("frame"), music))


def still_hash(run, at, start):
    """The page's still of the frame at `at`, drawn from `start`."""
    run.dt.open(run.base_url + "?at=%g&start=%g&seed=%d" % (at, start, SEED))
    wait_for(lambda: run.logged("show ended"), 120, run.dt)
    return run.canvas()["hash"] if run.logged("Still at") else None


def rehearse(run, scripts, shots):
    """The rehearsal keys on the built-in tables, then scripts dropped on it."""
    if not run.start("rehearse=1&start=2&seed=%d" % SEED):
        return {}
    # Pause: picture and music stand still together, and go on together.
    run.key("p")
    s, music = run.state(), run.music()
    t = s.get("time")
    run.dt.pump(1.0)
    s2, music2 = run.state(), run.music()
    run.check(s.get("paused") and t == s.get("frame") and s2.get("time") == t and music2 == music,
              "P pauses on the frame on the canvas, show time %s and music %s stay (then %s, %s)"
              % (t, music, s2.get("time"), music2))
    run.check(music is not None and abs(music - t) < 1.0, "the music stood where the picture did (%s, %s)"
              % (music, t))
    run.key("Pause")
    run.dt.pump(1.0)
    s3, music3 = run.state(), run.music()
    run.check(not s3.get("paused") and s3.get("time", 0) > t + 0.3 and (music3 or 0) > music + 0.3,
              "Pause goes on: show time %s and music %s move on" % (s3.get("time"), music3))
    run.check(run.logged("Rehearsal: paused at") and run.logged("Rehearsal: playing from"), "pause and play logged")
    run.key("p")

    # Seeks, from 2 s (the logo still dark and the veil's bars waiting: a black frame).
    for key, target in (("Home", 0.0), ("ArrowRight", 1.0), ("ArrowRight", 2.0)):
        run.seek(key, target)
    black = run.canvas()
    run.check(black["top"] == 0 and black["rest"] == 0, "a black frame at 2 s (%s)" % black)

    # The heads-up line: on the top band only, then gone without a trace.
    run.key("h")
    lined = run.canvas()
    run.check(run.state().get("hud") and lined["top"] > 300 and lined["rest"] == 0,
              "H: the heads-up line lights the top band only (%s)" % lined)
    if shots:
        run.dt.screenshot(os.path.join(shots, "paused_hud.png"))
    run.key("h")
    run.check(run.canvas() == black, "H again: the frame as it was without the line")

    frames = {}
    for key, target in (("PageDown", 14.2), ("PageDown", 22.0), ("ArrowRight", 23.0), ("ArrowUp", 33.0),
                        ("ArrowDown", 23.0), ("ArrowLeft", 22.0), ("PageUp", 14.2)):
        if run.seek(key, target):
            frames.setdefault(target, run.canvas()["hash"])

    # Loop efekt_03's window (22 to 29 s) from 28 s: it wraps back to 22.
    run.key("PageDown")
    for _ in range(6):
        run.key("ArrowRight")
    run.key("l")
    run.check(run.state().get("looping") and run.logged("Rehearsal: looping efekt_03 from 22 to 29"),
              "L loops efekt_03's window")
    run.key("p")
    seen = []

    def wrapped():
        seen.append(run.state().get("frame", 0))
        return seen[-1] < 28.0

    run.check(bool(wait_for(wrapped, 20, run.dt)) and all(f < 29.0 for f in seen),
              "the loop wraps to 22 s before 29 s (frames seen: %s)" % ", ".join("%.2f" % f for f in seen))
    run.key("l")
    run.key("p")
    run.check(not run.state().get("looping"), "L again: no loop")

    # Fullscreen from the keyboard, and back.
    run.key("f")
    on = wait_for(lambda: run.dt.evaluate("document.fullscreenElement !== null"), 5, run.dt)
    run.key("f")
    off = wait_for(lambda: run.dt.evaluate("document.fullscreenElement === null"), 5, run.dt)
    run.check(bool(on) and bool(off), "F: fullscreen and back (%s, %s)" % (on, off))

    # Scripts dropped while paused: the same time under new tables; a bad one is only reported.
    t = run.state().get("time")
    run.dt.drop_file(scripts["good"], 320, 240)
    wait_for(lambda: run.logged("Script reloaded: good.script"), 10, run.dt)
    run.dt.next_frames(3)
    s = run.state()
    run.check(run.logged("Script reloaded: good.script") and s.get("time") == grid_time(t) and
              s.get("error") == "" and run.notice() == "",
              "a good file dropped: reloaded at the same time, %s on the grid (now %s)" % (t, s.get("time")))
    run.seek("Home", 0.0)
    run.seek("PageDown", 14.2)
    run.seek("PageDown", 21.0)
    run.dt.drop_file(scripts["bad"], 320, 240)
    wait_for(lambda: run.notice(), 10, run.dt)
    run.check(run.notice() == BAD_PROBLEM and run.state().get("error") == BAD_PROBLEM,
              "a bad file dropped: \"%s\" on the page" % run.notice())
    run.seek("PageUp", 14.2)
    run.seek("PageDown", 21.0)
    run.key("h")  # the problem on the heads-up line's second row, for the screenshot
    if shots:
        run.dt.screenshot(os.path.join(shots, "bad_script_hud.png"))
    return frames


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--show", required=True, help="a show program, to write the built-in tables (--write-script)")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--shots", help="keep screenshots of the paused page here")
    o = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        site = os.path.join(tmp, "site")
        os.mkdir(site)
        for f in ("index.html", "show.js", "show.wasm", "show.data"):
            os.symlink(os.path.abspath(os.path.join(o.web_dir, f)), os.path.join(site, f))
        builtin = os.path.join(tmp, "builtin.script")
        subprocess.run([o.show, "--write-script", builtin], check=True, stdout=subprocess.DEVNULL)
        text = open(builtin).read()
        # efekt_03 a second early and a label changed; the bad one schedules efekt_02 twice.
        good = text.replace("schedule efekt_03 22", "schedule efekt_03 21").replace('"plum1"', '"plum one"')
        bad = text.replace("schedule efekt_03 22", "schedule efekt_02 22")
        scripts = {}
        for name, body in (("good", good), ("bad", bad)):
            scripts[name] = os.path.join(site, name + ".script")
            with open(scripts[name], "w") as f:
                f.write(body)
        if o.shots:
            os.makedirs(o.shots, exist_ok=True)

        server = serve(site)
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=600)
        run = Run(dt, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        try:
            frames = rehearse(run, scripts, o.shots)

            # A seek's frame is the page's still of it, drawn in a fresh page over the half second before
            # it (a run from 0, as the replay makes it), or replayed to and drawn alone.
            for at, start in ((23.0, 22.5), (33.0, 33.0)):
                if at in frames:
                    still = still_hash(run, at, start)
                    run.check(still is not None and still == frames[at],
                              "the frame after the seek to %g s is the page's still of it" % at)

            # A good script from the URL, the heads-up font taken away before the start.
            if run.start("rehearse=1&start=2&seed=%d&script=good.script" % SEED,
                         "Module.FS.unlink('/data/hudfont.png')"):
                run.check(run.status == "click to start (good.script)", "the start screen names the script")
                run.key("p")
                run.seek("Home", 0.0)
                run.seek("PageDown", 14.2)
                run.seek("PageDown", 21.0)  # the script's efekt_03
                run.seek("Home", 0.0)
                run.seek("ArrowRight", 1.0)
                run.seek("ArrowRight", 2.0)
                run.key("h")
                run.check(not run.state().get("font") and run.logged("Rehearsal: no heads-up font") and
                          run.canvas()["top"] == 0, "without the font: logged, no line, the show goes on")

            # A bad script from the URL: its problem on the page, the built-in tables played; then a good
            # file dropped on the playing show starts it again under its tables.
            if run.start("start=80&seed=%d&script=bad.script" % SEED):
                run.check(run.notice() == BAD_PROBLEM and not run.logged("script bad.script is the one"),
                          "script=URL of a bad file: \"%s\" on the page, the built-in tables" % run.notice())
                run.dt.pump(1.0)
                run.dt.drop_file(scripts["good"], 320, 240)
                run.check(bool(wait_for(lambda: run.logged("Script: playing good.script from 80"), 10, dt)) and
                          run.notice() == "", "a good file dropped on the playing show starts it again")
                # Ended with Escape, the show takes no more files, and says so.
                run.key("Escape")
                wait_for(lambda: run.logged("show ended"), 10, dt)
                run.dt.drop_file(scripts["good"], 320, 240)
                wait_for(lambda: run.notice(), 5, dt)
                errors = [e for e in dt.events if e.get("method") == "Runtime.exceptionThrown"]
                run.check(run.notice() == "the show has ended" and not errors,
                          "a file dropped after the end: \"%s\" on the page, %d exceptions" % (run.notice(),
                                                                                             len(errors)))
        finally:
            dt.close()
            server.shutdown()
    for f in run.failures:
        print("FAILED: " + f)
    print("passed" if not run.failures else "%d failures" % len(run.failures))
    return 0 if not run.failures else 1


if __name__ == "__main__":
    sys.exit(main())
