#!/usr/bin/env python3
"""Frames per second while the show plays in the editor (index.html?edit=1),
against the plain page, window by window, in headless Chromium.

The page's bench (index.html?bench=1) first: its report, frames per second in
each effect's window (its first 3 s) drawn as fast as the page can, printed
as it comes. Then the same windows played in real time, with the music's
clock, in the plain page rehearsing (?rehearse=1: the show's own loop, no
timeline; a 640 x 480 window) and in the editor (its timeline beside it, the
playhead moved every frame; 1280 x 800), the show's canvas 1:1 in both:
each window sought to its start, played to its end, and the show's frames
drawn in that time counted (a frame the page could not draw in time is
skipped, so a slower page draws fewer). Both pages are driven alike (the
rehearsal's seek and play), ROUNDS times each, alternately; the table gives
each page's median over the rounds and the editor's share of the plain
page's rate.

  tools/measure/editor_fps.py --web-dir build-web [--rounds 2] [--windows 2,10,11]
      [--plain-size 1280x800 | --plain-drawn 320x240] [--chromium chromium]

--plain-size plays the plain page in a window of the editor's size (its
canvas still 640 x 480 and 1:1, in the middle: drawn at that size, size=640x480,
and shown at it, which the measurement sets on the page): what the larger
window costs the browser alone, apart from the timeline. --plain-drawn plays
it in a window of that size with its canvas drawn at that size too (the same
calls, another pixel count): how far the rates follow the pixels drawn.

Beside the rates, the CPU time the browser's GPU process (WebGL, the
compositor, raster) and the page's renderer spent per frame drawn in each
window, from /proc (Linux): less swayed by the machine's other work than the
rates, and where the editor's own cost shows.

Figures only: it asserts nothing about them (exit 2 only when a page does
not run). The machine's other work shows in them: run it on a quiet machine.
"""
import argparse
import collections
import json
import os
import re
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from devtools import DevTools, wait_for  # noqa: E402
from web_edit import PAGE_FILES  # noqa: E402
from web_stills import serve_site  # noqa: E402

SEED = 7
WINDOW_SECONDS = 3.0  # as the page's bench

# One window played: sought to `from`, played until the show's time reaches
# `to`; the frames drawn from the first one at or after `from`, the wall
# time they took, and the longest a frame stayed before the next (the
# slowest frame a viewer sees). The same for both pages: the rehearsal's own
# calls.
PLAY_WINDOW_JS = """
new Promise(function (done) {
  var from = %r, to = %r, first = null, last = -1, frames = 0, began = performance.now(), shownAt = 0, longest = 0;
  Module.ccall('web_edit_play', null, ['number'], [0]);
  Module.ccall('web_edit_seek', null, ['number'], [from]);
  Module.ccall('web_edit_play', null, ['number'], [1]);
  function step(now) {
    var st = Module.rehearsalState();
    if (st.frame !== last && st.frame >= from - 1e-9) {
      last = st.frame;
      if (first === null) first = now; else ++frames;
      if (shownAt > 0) longest = Math.max(longest, now - shownAt);
      shownAt = now;
    }
    if ((first !== null && st.time >= to) || now - began > 20000) {
      Module.ccall('web_edit_play', null, ['number'], [0]);
      done({frames: frames, ms: first === null ? 0 : now - first, reached: st.time, longest: longest});
      return;
    }
    requestAnimationFrame(step);
  }
  requestAnimationFrame(step);
})
"""


REHEARSING_JS = ("(function () { try { return Module.rehearsalState().time !== undefined && "
                 "(!/[?&]edit=1/.test(location.search) || !!editor.state.tables); } catch (e) { return false; } })()")


# The plain page's canvas shown at its drawing size, in the middle of a larger window.
PIN_CANVAS_JS = """(function () {
  var s = document.createElement('style');
  s.textContent = '#canvas { width: 640px !important; height: 480px !important; }';
  document.head.appendChild(s);
  return Module.canvas.width + 'x' + Module.canvas.height;
})()"""


def process_cpu(root):
    """CPU seconds so far of the browser's processes under pid root, by kind (gpu-process,
    renderer, ...; the browser itself as browser); empty where /proc is not there."""
    children = collections.defaultdict(list)
    try:
        pids = [int(p) for p in os.listdir("/proc") if p.isdigit()]
    except OSError:
        return {}
    stats = {}
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children[int(fields[1])].append(pid)
        stats[pid] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    cpu, todo = collections.Counter(), [root]
    while todo:
        pid = todo.pop()
        todo += children.get(pid, [])
        try:
            with open("/proc/%d/cmdline" % pid) as f:
                kind = re.search(r"--type=([a-z-]+)", f.read().replace("\0", " "))
        except OSError:
            continue
        cpu[kind.group(1) if kind else "browser"] += stats.get(pid, 0.0)
    return cpu


def open_page(dt, url, ready, seconds=120):
    dt.open(url)
    return wait_for(lambda: any(ready(line) for line in dt.console()), seconds, dt)


def open_rehearsing(dt, url, size, seconds=120):
    """The page at url in a window of size, once its show rehearses (and its editor, if any, holds
    the tables)."""
    dt.open("about:blank")
    dt.send("Emulation.setDeviceMetricsOverride", {"width": size[0], "height": size[1], "deviceScaleFactor": 1,
                                                   "mobile": False})
    dt.open(url)
    return wait_for(lambda: dt.evaluate(REHEARSING_JS), seconds, dt)


def bench_report(dt, base):
    """The page's bench: its report lines, or None."""
    if not open_page(dt, base + "?bench=1&seed=%d" % SEED, lambda l: l.startswith("show ended"), 600):
        return None
    return (dt.evaluate("Module.benchReport") or "").splitlines()


def play_windows(dt, windows):
    """Frames per second of each window, played in real time, its slowest frame in milliseconds,
    and the CPU milliseconds per frame drawn of the GPU process and of the renderers."""
    rates, slowest, cpu = [], [], []
    for start, end in windows:
        before = process_cpu(dt.browser.pid)
        r = dt.send("Runtime.evaluate", {"expression": PLAY_WINDOW_JS % (start, end), "awaitPromise": True,
                                         "returnByValue": True})["result"]["value"]
        after = process_cpu(dt.browser.pid)
        rates.append(1000.0 * r["frames"] / r["ms"] if r["ms"] > 0 else 0.0)
        slowest.append(r["longest"])
        frames = max(1, r["frames"])
        cpu.append(tuple(1000.0 * (after.get(k, 0.0) - before.get(k, 0.0)) / frames
                         for k in ("gpu-process", "renderer")))
    return rates, slowest, cpu


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--web-dir", required=True, help="the page's build (tools/web.sh: build-web)")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--rounds", type=int, default=2, help="plays of every window in each page (default 2)")
    ap.add_argument("--windows", help="only these windows, by number (e.g. 2,10,11)")
    ap.add_argument("--plain-size", default="640x480",
                    help="the plain page's window, WxH (default 640x480; the editor's is 1280x800)")
    ap.add_argument("--plain-drawn", help="the plain page's window and its canvas's drawing size, WxH")
    o = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        server, _ = serve_site(o.web_dir, tmp, PAGE_FILES)
        base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=3600)
        try:
            report = bench_report(dt, base)
            if report is None:
                print("the page's bench did not finish")
                return 2
            print("the page's bench (?bench=1, frames drawn as fast as the page can, 640 x 480):")
            for line in report:
                print("  " + line)

            # The show's canvas 1:1 at 640 x 480 in both: the plain page in a window of that size,
            # the editor in its own (1280 x 800).
            plain_size = tuple(int(v) for v in (o.plain_drawn or o.plain_size).split("x"))
            drawn = "%dx%d" % plain_size if o.plain_drawn else "640x480"
            pinned = plain_size != (640, 480)
            pages = (("plain page", "?rehearse=1&autostart=1&seed=%d%s" % (SEED, "&size=" + drawn if pinned else ""),
                      plain_size),
                     ("editor", "?edit=1&seed=%d" % SEED, (1280, 800)))
            if not open_rehearsing(dt, base + pages[1][1], pages[1][2]):
                print("the editor did not start")
                return 2
            schedule = dt.evaluate("JSON.stringify(editor.state.tables.schedule)")
            entries = json.loads(schedule)
            windows = [(e["start"], min(n["start"], e["start"] + WINDOW_SECONDS))
                       for e, n in zip(entries, entries[1:]) if e["effect"] != "none"]
            numbers = [int(n) for n in o.windows.split(",")] if o.windows else range(1, len(windows) + 1)
            windows = [(n, windows[n - 1]) for n in numbers if 1 <= n <= len(windows)]
            rates = {name: [] for name, _, _ in pages}
            slowest = {name: [] for name, _, _ in pages}
            cpu = {name: [] for name, _, _ in pages}
            for _ in range(o.rounds):
                for name, query, size in pages:
                    if not open_rehearsing(dt, base + query, size):
                        print("the %s did not start rehearsing" % name)
                        return 2
                    if pinned and not o.plain_drawn and name == "plain page":
                        dt.evaluate(PIN_CANVAS_JS)
                    dt.pump(1.0)
                    played, longest, spent = play_windows(dt, [w for _, w in windows])
                    rates[name].append(played)
                    slowest[name].append(longest)
                    cpu[name].append(spent)
        finally:
            dt.close()
            server.shutdown()

    print("\nplayed in real time, frames drawn per second (median of %d rounds each), and the slowest frame"
          " (ms, of all rounds):" % o.rounds)
    print("window  from (s)   plain page   editor   editor / plain   slowest: plain  editor")
    ratios = []
    for i, (number, (start, _)) in enumerate(windows):
        plain = statistics.median(r[i] for r in rates["plain page"])
        editor = statistics.median(r[i] for r in rates["editor"])
        ratio = editor / plain if plain > 0 else 0.0
        ratios.append(ratio)
        print("%6d  %8.1f   %10.1f   %6.1f   %13.0f %%   %14.1f  %6.1f"
              % (number, start, plain, editor, 100.0 * ratio, max(r[i] for r in slowest["plain page"]),
                 max(r[i] for r in slowest["editor"])))
    print("\nCPU ms per frame drawn (median of the rounds): the browser's GPU process, the page's renderer")
    print("window   plain: GPU  renderer   editor: GPU  renderer")
    for i, (number, _) in enumerate(windows):
        p = [statistics.median(r[i][k] for r in cpu["plain page"]) for k in (0, 1)]
        e = [statistics.median(r[i][k] for r in cpu["editor"]) for k in (0, 1)]
        print("%6d   %10.1f  %8.1f   %11.1f  %8.1f" % (number, p[0], p[1], e[0], e[1]))
    print("whole show: plain %.1f, editor %.1f frames per second; editor / plain: median %.0f %%, lowest %.0f %%"
          % (statistics.mean(statistics.median(r[i] for r in rates["plain page"]) for i in range(len(windows))),
             statistics.mean(statistics.median(r[i] for r in rates["editor"]) for i in range(len(windows))),
             100.0 * statistics.median(ratios), 100.0 * min(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
