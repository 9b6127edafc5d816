#!/usr/bin/env python3
"""Where the page's sound against picture goes, in Chromium in a window on
an X display with a PulseAudio sink (as av_sync.sh web plays it), in its
two halves, each measured from outside:

- the picture: while the show plays, a small square in the corner of the
  show's own WebGL canvas is cleared black or white, alternately every
  300-500 ms, in an animation-frame callback that runs right after the
  show's frame step; the screen is read back at that square every
  millisecond or so (XGetSubImage) and each change is matched with the
  frame that made it: the time from a frame's start (when the page reads
  the show's clock) to the screen;
- the sound: at each of those frames the page's clock is asked what it
  says is being heard (Module.showAudio.heard(), what the show's clock
  follows); the sink's monitor, recorded, says what was heard then
  (matched against the music's decode).

The page's clock is performance.now(), the same monotonic clock as ours,
offset found by the quickest of 30 round trips.

  tools/measure/page_delay.py --web-dir build-web --reference music.raw
      [--seconds 60] [--start 40] [--monitor show_sink.monitor] [--finish]

Needs DISPLAY and the sound server (av_sync.sh web-delay starts both).
Prints the picture's delays (median, spread) and the sound's; figures only
(exit 2 when it cannot measure).
"""
import argparse
import array
import os
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from audio_latency import RATE, Recorder, locate, now  # noqa: E402
from av_sync import Screen, show_window  # noqa: E402
from av_sync_web import FLAGS  # noqa: E402
from devtools import DevTools, wait_for  # noqa: E402
from web_stills import serve  # noqa: E402

WINDOW = (800, 600)
SQUARE = 24  # canvas pixels, at the canvas's top left

# Run after the show's frame step in every animation frame: the show's main
# loop asks for its next frame inside its own callback, and so does this one,
# registered later, so it stays behind. Scissor, clear colour and the bound
# framebuffer are put back as they were.
PROBE_JS = """
(function () {
  var canvas = document.getElementById('canvas');
  var gl = canvas.getContext('webgl2');
  var marks = [], white = false, next = performance.now() + 1000;
  window.delayProbe = marks;
  function probe(frameStart) {
    var now = performance.now();
    if (now >= next) {
      white = !white;
      next = now + 300 + 200 * Math.random();
      var heard = Module.showAudio.heard();
      marks.push([frameStart, now, white ? 1 : 0, heard ? heard[1] : null, heard ? heard[0] - heard[2] : null]);
    }
    var fb = gl.getParameter(gl.DRAW_FRAMEBUFFER_BINDING), scissorOn = gl.isEnabled(gl.SCISSOR_TEST);
    var box = gl.getParameter(gl.SCISSOR_BOX), colour = gl.getParameter(gl.COLOR_CLEAR_VALUE);
    var mask = gl.getParameter(gl.COLOR_WRITEMASK);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, canvas.height - %d, %d, %d);
    gl.colorMask(true, true, true, true);
    gl.clearColor(white ? 1 : 0, white ? 1 : 0, white ? 1 : 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
    gl.clearColor(colour[0], colour[1], colour[2], colour[3]);
    gl.scissor(box[0], box[1], box[2], box[3]);
    if (!scissorOn) gl.disable(gl.SCISSOR_TEST);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, fb);
    if (%s) gl.finish();
    requestAnimationFrame(probe);
  }
  requestAnimationFrame(probe);
  return true;
})()
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--seconds", type=float, default=60.0, help="how long to measure (default 60)")
    ap.add_argument("--start", type=float, default=0.0, help="wait this long after the music starts (default 0)")
    ap.add_argument("--reference", required=True, help="the music decoded (media_dump pcm: raw S16 stereo, 44100 Hz)")
    ap.add_argument("--monitor", default="show_sink.monitor")
    ap.add_argument("--finish", action="store_true",
                    help="an experiment: the page waits for the GPU process after each frame (gl.finish in the probe)")
    o = ap.parse_args()
    server = serve(o.web_dir)
    url = "http://127.0.0.1:%d/index.html?seed=1&autostart=1" % server.server_address[1]
    changes, marks = [], []
    recorder = None
    with tempfile.TemporaryDirectory() as tmp:
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=600, flags=FLAGS)
        try:
            dt.open(url)
            dt.send("Emulation.clearDeviceMetricsOverride")
            if not wait_for(lambda: any(l.startswith("music decoded") for l in dt.console()), 120, dt):
                print("the page did not start its music")
                return 2
            where = wait_for(lambda: show_window(*WINDOW), 20, dt)
            if not where:
                print("no %dx%d window on the screen" % WINDOW)
                return 2
            dt.pump(o.start)
            # The canvas (4:3) fills the window; the square is SQUARE canvas pixels, read in its middle.
            side = SQUARE * WINDOW[0] // 640
            screen = Screen(where[0] + side // 2 - 2, where[1] + side // 2 - 2, 4, 4)
            if not dt.evaluate(PROBE_JS % (SQUARE, SQUARE, SQUARE, "true" if o.finish else "false")):
                print("the probe did not start")
                return 2
            stop = threading.Event()

            def watch():
                last = None
                while not stop.is_set():
                    level = screen.brightness()
                    t = now()
                    white = True if level > 200 else False if level < 55 else last
                    if white != last:
                        changes.append((t, white))
                        last = white
                    time.sleep(0.0005)

            recorder = Recorder(o.monitor)
            watcher = threading.Thread(target=watch, daemon=True)
            watcher.start()
            dt.pump(o.seconds)
            stop.set()
            watcher.join()
            recorder.stop()
            marks = dt.evaluate("window.delayProbe") or []
            # The page's clock (performance.now(), the same monotonic clock) against ours: the
            # round trip with the least time of 30.
            trips = []
            for _ in range(30):
                before = now()
                page = dt.evaluate("performance.now()") / 1000.0
                after = now()
                trips.append((after - before, (before + after) / 2 - page))
            rtt, page_to_ours = min(trips)
            print("the page's clock read within %.1f ms" % (1000.0 * rtt))
        finally:
            dt.close()
            server.shutdown()

    # Each mark with the first change seen after it, if that change is to its colour (marks are
    # 300-500 ms apart and alternate; a change the watcher missed leaves its mark out rather than
    # matching it with a later one).
    delays, steps = [], []
    for frame_start, drawn, white, _, _ in marks:
        drawn_here = page_to_ours + drawn / 1000.0
        seen, seen_white = next(((t, w) for t, w in changes if t >= drawn_here), (None, None))
        if seen_white == bool(white) and seen - drawn_here < 1.0:
            delays.append(1000.0 * (seen - page_to_ours - frame_start / 1000.0))
            steps.append(drawn - frame_start)
    if len(delays) < 10:
        print("too few changes seen: %d of %d marks" % (len(delays), len(marks)))
        return 2
    print("frame step to screen, %d changes: %s" % (len(delays), " ".join("%.0f" % d for d in delays)))
    q = statistics.quantiles(delays, n=10)
    print("picture: median %.1f ms, 10%% %.1f, 90%% %.1f, lowest %.1f, highest %.1f (the page's own part, frame "
          "start to its probe: median %.1f ms)" % (statistics.median(delays), q[0], q[-1], min(delays), max(delays),
                                                   statistics.median(steps)))

    # The sound: what the page said is heard at a moment, against what the sink's monitor had then.
    reference = array.array("h")
    with open(o.reference, "rb") as f:
        reference.frombytes(f.read())
    recorded = recorder.samples()
    errors = []
    for _, _, _, said_at, music in marks[::8]:
        if said_at is None:
            continue
        wall = page_to_ours + said_at / 1000.0
        t, n = min(recorder.reads, key=lambda r: abs(r[0] - wall))
        first = int(n - (t - wall) * RATE)
        if first < 0 or first + RATE >= len(recorded) // 2:
            continue
        where = locate(recorded, first, RATE, reference, int(music * RATE))
        heard = recorder.time_of(first)
        if where is None or heard is None:
            continue
        errors.append(1000.0 * (where / RATE - (music + heard - wall)))
    if len(errors) < 3:
        print("the sound was not found in the recording")
        return 2
    print("sound: the music heard %s ms ahead of what the page said (median %.1f)"
          % (" ".join("%+.0f" % e for e in errors), statistics.median(errors)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
