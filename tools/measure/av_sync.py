#!/usr/bin/env python3
"""How far the show's sound is from its picture, measured from outside the
program as a viewer meets them: the screen (an X display, sampled with
XGetSubImage every few milliseconds) and the sound server (the PulseAudio
sink's monitor, recorded with parec) during a real-time run of a player.

The show has no hard cuts: its sync events are fades. So for each stretch
of the show (default: the logo fading in and its strips, the fog lifting in
three fly-throughs, a fly-through's end, the last fade) the brightness of the
middle of the window, as sampled, is matched against the same stretch of
show_capture's frames (same seed and size): that gives the moment each show
time was on the screen. The recording is matched against the music's decode: that gives
the moment the same show time was heard (the music's time is the show's).
The offset is the difference: positive when the sound comes after the
picture.

  tools/measure/av_sync.py --capture build/show_capture --data build/data \\
      --reference music.raw [--seed 1] [--monitor show_sink.monitor] -- PLAYER...

The player must show a 640x480 window on the display (xwininfo finds it)
and play the show from 0 with the same seed. music.raw is the music decoded to raw S16 stereo at 44100 Hz
(media_dump pcm). Prints a line per stretch and exits 1 when an offset is
outside --limit ms (default 40), 2 when it cannot measure.
"""
import argparse
import array
import ctypes
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from audio_latency import RATE, Recorder, locate, now  # noqa: E402

WIDTH, HEIGHT = 640, 480
# The part of the picture whose brightness is followed: the middle.
REGION = (WIDTH // 2 - 64, HEIGHT // 2 - 48, 128, 96)
# Stretches whose picture does not depend on the frame rate (the white wall's
# bars step with the frames, so stretches where they show are left out:
# show_capture at 144 and 60 frames per second differ there by 2-18 levels,
# here by under 1.3), each with a wide range of brightness.
STRETCHES = "4.0-7.5,9.5-13.5,15.0-18.5,30.0-33.5,55.0-59.0,75.5-78.5,84.6-86.6"


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """A rectangle of the X screen read back as its mean of R, G and B."""
    ALL_PLANES = 0xFFFFFFFF
    Z_PIXMAP = 2

    def __init__(self, x, y, w, h):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetSubImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(XImage),
                                          ctypes.c_int, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display (DISPLAY=%s)" % os.environ.get("DISPLAY"))
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.rect = (x, y, w, h)
        # One image made once and filled again at each read.
        self.image = self.x11.XGetImage(self.display, self.root, x, y, w, h, self.ALL_PLANES, self.Z_PIXMAP)
        if not self.image or self.image.contents.bits_per_pixel != 32:
            raise RuntimeError("the screen is not read back as 32-bit pixels")

    def brightness(self):
        x, y, w, h = self.rect
        self.x11.XGetSubImage(self.display, self.root, x, y, w, h, self.ALL_PLANES, self.Z_PIXMAP, self.image, 0, 0)
        img = self.image.contents
        data = ctypes.string_at(img.data, img.bytes_per_line * h)
        total = 0
        for row in range(h):
            line = data[row * img.bytes_per_line: row * img.bytes_per_line + 4 * w]
            total += sum(line[0::4]) + sum(line[1::4]) + sum(line[2::4])
        return total / (3.0 * w * h)


def show_window(width, height):
    """Where the inside of the show's window (width x height) is on the
    screen, once it is there (its frame, if the system draws one, is left
    out): (x, y) or None."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[-2].startswith("%dx%d+" % (width, height)):
            x, y = fields[-1][1:].replace("-", "+-").split("+", 1)
            return int(x), int(y)
    return None


def reference_trace(capture, data, seed, first, last, tmp):
    """(show time, brightness of the region) for every frame of show_capture
    from first to last, at 60 frames per second."""
    png = os.path.join(tmp, "frames_%g" % first)
    hashes = os.path.join(tmp, "hashes_%g.txt" % first)
    subprocess.run([capture, "--quiet", "--data", data, "--seed", str(seed), "--size", "%dx%d" % (WIDTH, HEIGHT),
                    "--start", "%g" % first, "--end", "%g" % last, "--png", png, "--hashes", hashes],
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_VIDEODRIVER="offscreen",
                                                                    SDL_AUDIODRIVER="dummy"))
    times = [float(line.split()[1]) for line in open(hashes)]
    x, y, w, h = REGION
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(png, "frame_%05d.png"), "-vf",
                          "crop=%d:%d:%d:%d" % (w, h, x, y), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         stdout=subprocess.PIPE, check=True).stdout
    size = w * h * 3
    values = [sum(raw[k * size:(k + 1) * size]) / size for k in range(len(raw) // size)]
    if len(values) != len(times):
        raise RuntimeError("show_capture gave %d frames and %d times" % (len(values), len(times)))
    return list(zip(times, values))


def reference_traces(o, stretches):
    """reference_trace of each stretch; with --trace-cache, taken from that
    file when it was written for the same show_capture (path and time), data
    folder, seed and stretches, else made and written there: a run's second
    measurement (the Windows stage's, after the Linux one) needs no capture."""
    def stamp(path):
        st = os.stat(path)
        return [os.path.realpath(path), st.st_mtime_ns, st.st_size]
    data = os.path.realpath(o.data)
    key = {"capture": stamp(o.capture), "data": [stamp(os.path.join(data, f)) for f in sorted(os.listdir(data))],
           "seed": o.seed, "stretches": stretches}
    if o.trace_cache and os.path.exists(o.trace_cache):
        try:
            with open(o.trace_cache) as f:
                cached = json.load(f)
            if cached.get("key") == json.loads(json.dumps(key)):
                print("reference traces from %s" % o.trace_cache)
                return [[tuple(p) for p in trace] for trace in cached["traces"]]
        except (OSError, ValueError, KeyError, TypeError):
            pass
    # One capture per core at a time: each is mostly one thread writing PNGs.
    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        traces = list(pool.map(lambda s: reference_trace(o.capture, o.data, o.seed, s[0], s[1], tmp), stretches))
    if o.trace_cache:
        with open(o.trace_cache + ".tmp", "w") as f:
            json.dump({"key": key, "traces": traces}, f)
        os.replace(o.trace_cache + ".tmp", o.trace_cache)
    return traces


def at(trace, t):
    """The reference brightness at show time t (linear between frames)."""
    if t <= trace[0][0]:
        return trace[0][1]
    lo, hi = 0, len(trace) - 1
    if t >= trace[hi][0]:
        return trace[hi][1]
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if trace[mid][0] <= t:
            lo = mid
        else:
            hi = mid
    (t0, v0), (t1, v1) = trace[lo], trace[hi]
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0)


def picture_zero(samples, trace, guess, span):
    """The wall time at which show time 0 would have been on the screen, as
    the samples of this stretch say: the shift that best lays the reference
    over them (mean squared difference), searched within span of guess; with
    the residual (root mean square, brightness levels)."""
    first, last = trace[0][0], trace[-1][0]

    def cost(zero):
        used = [(v - at(trace, w - zero)) ** 2 for w, v in samples if first <= w - zero <= last]
        return (sum(used) / len(used), len(used)) if len(used) > 50 else (float("inf"), 0)

    best = min((cost(guess + d / 100.0)[0], guess + d / 100.0) for d in range(-int(span * 100), int(span * 100) + 1))
    fine = min((cost(best[1] + d / 1000.0)[0], best[1] + d / 1000.0) for d in range(-10, 11))
    return fine[1], fine[0] ** 0.5


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--capture", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--monitor", default="show_sink.monitor")
    ap.add_argument("--stretches", default=STRETCHES)
    ap.add_argument("--limit", type=float, default=40.0)
    ap.add_argument("--trace-cache", help="a file to keep show_capture's reference traces in for the next run")
    ap.add_argument("--load-time", type=float, default=20.0,
                    help="seconds from the player's start within which the show starts")
    ap.add_argument("--window-size", default="%dx%d" % (WIDTH, HEIGHT),
                    help="the window's size on the screen, the show's 640x480 scaled to it (the page fills the screen)")
    ap.add_argument("player", nargs="+")
    o = ap.parse_args()

    stretches = [tuple(float(v) for v in s.split("-")) for s in o.stretches.split(",")]
    reference = array.array("h")
    with open(o.reference, "rb") as f:
        reference.frombytes(f.read())
    traces = reference_traces(o, stretches)

    samples = []
    stop = threading.Event()

    width, height = (int(v) for v in o.window_size.split("x"))
    # The same part of the picture, scaled: its mean brightness is the same.
    region = [round(v * width / WIDTH) for v in REGION]

    def watch():
        where = None
        while where is None and not stop.is_set():
            where = show_window(width, height)
            time.sleep(0.05)
        if where is None:
            return
        screen = Screen(where[0] + region[0], where[1] + region[1], region[2], region[3])
        while not stop.is_set():
            before = now()
            value = screen.brightness()
            samples.append(((before + now()) / 2, value))
            time.sleep(0.002)

    recorder = Recorder(o.monitor)
    watcher = threading.Thread(target=watch)
    watcher.start()
    time.sleep(0.5)
    started = now()
    player = subprocess.run(o.player, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
    # What a player says of its own sound (the page: the context's latency).
    for line in player.stdout.splitlines():
        if line.startswith("page: "):
            print(line)
    time.sleep(0.3)
    stop.set()
    watcher.join()
    recorder.stop()
    if len(samples) < 2:
        print("the show's %dx%d window never showed on the screen" % (width, height))
        return 2
    print("player exited with %d; %d screen samples (%.1f ms apart), %.1f s of sound" %
          (player.returncode, len(samples), 1000.0 * (samples[-1][0] - samples[0][0]) / max(1, len(samples) - 1),
           len(recorder.data) / 4 / RATE))
    if not recorder.reads:
        print("nothing was recorded from %s" % o.monitor)
        return 2
    time_of = recorder.time_of

    def frame_at(wall):
        """The recording's frame captured at wall time (the nearest read)."""
        t, n = min(recorder.reads, key=lambda r: abs(r[0] - wall))
        return int(n - (t - wall) * RATE)

    recorded = recorder.samples()
    offsets = []
    # The show starts after loading its data: the first stretch is looked
    # for over the first --load-time seconds of the run, the next ones near
    # the one before.
    guess, span = started + o.load_time / 2, o.load_time / 2
    for (a, b), trace in zip(stretches, traces):
        inside = [(w, v) for w, v in samples if guess - span + a - 1.0 <= w <= guess + span + b + 1.0]
        zero, residual = picture_zero(inside, trace, guess, span)
        span = 1.0
        mid = (a + b) / 2
        seg = frame_at(zero + mid - 1.0)
        if seg < 0 or seg + 2 * RATE >= len(recorded) // 2:
            print("%5.1f-%5.1f s: no sound recorded there" % (a, b))
            return 2
        where = locate(recorded, seg, 2 * RATE, reference, int((mid - 1.0) * RATE))
        heard = time_of(seg)
        if where is None or heard is None:
            print("%5.1f-%5.1f s: the recording is not found in the music" % (a, b))
            return 2
        sound_zero = heard - where / RATE
        offset = 1000.0 * (sound_zero - zero)
        offsets.append(offset)
        print("%5.1f-%5.1f s: picture at %8.3f s, sound at %8.3f s of the run: sound %+6.1f ms from the picture "
              "(picture fit within %.1f levels)" % (a, b, zero + mid - started, sound_zero + mid - started, offset,
                                                     residual))
        guess = zero
    bad = [v for v in offsets if abs(v) > o.limit]
    print("%s: offsets %s ms, limit +-%g ms" % ("ok" if not bad else "OUTSIDE", " ".join("%+.1f" % v for v in offsets),
                                                  o.limit))
    return 0 if not bad else 1


if __name__ == "__main__":
    sys.exit(main())
