#!/usr/bin/env python3
"""The show in headless Chromium (WebGL 2 on SwiftShader) against show_capture.

For a moment inside every effect's window, the page's still mode
(index.html?at=T&start=S&seed=N, a screenshot of a 640 x 480 window) and
show_capture at the same time, start, seed and size are compared: PSNR of at
least 30 dB each, printed. With --reference-web DIR the stills are compared
with another build of the page instead (DIR/index.html, the same moments:
for a change to the page's drawing, at least 45 dB each). With --bench it also runs the page's bench mode
and prints its frames per second per window. The page is served on
127.0.0.1 only, by this script, for the length of the run. --bench runs
the bench page alone instead (no comparison, figures only).
"""
import argparse
import functools
import http.server
import math
import os
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# Where each of the eleven windows begins and a time inside it, as (start, still).
MOMENTS = [(0.1, 8.0), (14.2, 17.0), (22.0, 26.0), (29.0, 32.0), (36.0, 39.5), (41.5, 45.0),
           (48.5, 52.0), (54.5, 58.0), (63.0, 69.0), (75.0, 78.0), (81.0, 84.5),
           # A start on the clouds' first frame, which draws nothing: the still is the frame before.
           (62.999, 63.0)]
# And one at a larger size, against show_capture --size at the same moment: (start, still, size).
LARGE_MOMENTS = [(41.5, 45.0, (1280, 960))]
SEED = 7
MIN_PSNR = 30.0
MIN_PSNR_PAGES = 45.0
CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
                  "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--enable-logging=stderr", "--v=0", "--window-size=640,480"]

# After the flags, which the DevTools driver takes from here.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: (width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width = 8, b"", 0
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: depth %d colour %d interlace %d not read here" % (path, depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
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
        previous = line
        rows.append(bytes(line) if channels == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return width, height, rows


def psnr(a, b):
    total, count = 0, 0
    for ra, rb in zip(a, b):
        total += sum((x - y) * (x - y) for x, y in zip(ra, rb))
        count += len(ra)
    if total == 0:
        return math.inf
    return 10.0 * math.log10(255.0 * 255.0 / (total / count))


def lit_share(rows):
    lit = sum(1 for r in rows for i in range(0, len(r), 3) if max(r[i], r[i + 1], r[i + 2]) > 8)
    return lit / (len(rows) * len(rows[0]) / 3)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):  # the bench page sends its report here
        length = int(self.headers.get("Content-Length", 0))
        self.server.posted[self.path] = self.rfile.read(length)
        self.send_response(204)
        self.end_headers()


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=directory))
    server.posted = {}
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def serve_site(web_dir, tmp, files):
    """The page's files (links into web_dir) in a folder of tmp, served: (server, folder)."""
    site = os.path.join(tmp, "site")
    os.mkdir(site)
    for f in files:
        os.symlink(os.path.abspath(os.path.join(web_dir, f)), os.path.join(site, f))
    return serve(site), site


def web_build_present(web_dir):
    """True when the page's files are there; else says which is missing."""
    for f in ("index.html", "show.js", "show.wasm", "show.data"):
        if not os.path.exists(os.path.join(web_dir, f)):
            print("missing %s in %s: run tools/web.sh --no-serve first" % (f, web_dir))
            return False
    return True


def chromium(binary, profile, url, extra, timeout):
    cmd = [binary] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile] + extra + [url]
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout, text=True,
                          errors="replace").stdout


def stop_browser(browser):
    """Ends a browser started with Popen: asked first, killed after 20 s."""
    browser.terminate()
    try:
        browser.wait(timeout=20)
    except subprocess.TimeoutExpired:
        browser.kill()
        browser.wait()


def console_lines(log):
    return [line.split('"')[1] for line in log.splitlines() if "CONSOLE" in line and line.count('"') >= 2]


def page_still(browser, port, start, at, shot, size=None):
    """The page's still at `at` (from `start`) as a screenshot, in a window of its size (size=WxH
    when given, else 640 x 480); False, said, when it drew none. `browser` is a DevTools session
    (devtools.py): one browser serves every still of a run, so its start and end are paid once."""
    url = "http://127.0.0.1:%d/index.html?at=%g&start=%g&seed=%d" % (port, at, start, SEED)
    if size:
        url += "&size=%dx%d" % size
    browser.open(url, size or (640, 480))
    ended = devtools.wait_for(lambda: any(line.startswith("show ended") for line in browser.console()), 300,
                              browser)
    lines = browser.console()
    if ended and any(line.startswith("Still at") for line in lines):
        browser.next_frames(1)  # the still composited into the page before it is taken
        browser.screenshot(shot)
        return True
    print("at %5.1f s: the page at port %d drew no still\n%s" % (at, port, "\n".join(lines[-10:])))
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--capture", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--bench", action="store_true")
    ap.add_argument("--bench-scale", type=int, default=1, help="the bench canvas N times smaller on each side")
    ap.add_argument("--size", help="with --bench: the canvas's size, WxH (default 640x480)")
    ap.add_argument("--count", action="store_true",
                    help="with --bench: each window's WebGL calls per frame too (slower frames while counted)")
    ap.add_argument("--reference-web", help="compare with this build of the page instead of show_capture")
    o = ap.parse_args()
    if not web_build_present(o.web_dir):
        return 1
    server = serve(o.web_dir)
    port = server.server_address[1]
    reference = serve(o.reference_web) if o.reference_web else None
    min_psnr = MIN_PSNR_PAGES if reference else MIN_PSNR
    passed = failed = 0
    started = time.time()
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        moments = [(start, at, None) for start, at in MOMENTS] + LARGE_MOMENTS
        page = None if o.bench else devtools.DevTools(o.chromium, os.path.join(tmp, "profile"), 1800)
        try:
            for start, at, size in ([] if o.bench else moments):
                name = "at_%07.3f%s.png" % (at, "_%dx%d" % size if size else "")
                shot = os.path.join(tmp, "web_" + name)
                if not page_still(page, port, start, at, shot, size):
                    failed += 1
                    continue
                if reference:
                    reference_shot = os.path.join(tmp, "reference_" + name)
                    if not page_still(page, reference.server_address[1], start, at, reference_shot, size):
                        failed += 1
                        continue
                else:
                    folder = os.path.join(tmp, "desktop%dx%d" % size if size else "desktop")
                    reference_shot = os.path.join(folder, "at_%07.3f.png" % at)
                    subprocess.run([o.capture, "--quiet", "--data", o.data, "--seed", str(SEED),
                                    "--start", "%.3f" % start, "--at", "%.3f" % at, "--png", folder]
                                   + (["--size", "%dx%d" % size] if size else []),
                                   check=True, stdout=subprocess.DEVNULL)
                w0, h0, expected = read_png(reference_shot)
                w1, h1, web = read_png(shot)
                if (w0, h0) != (w1, h1):
                    print("at %5.1f s: sizes differ, %dx%d expected, %dx%d in the page" % (at, w0, h0, w1, h1))
                    failed += 1
                    continue
                db = psnr(expected, web)
                share = lit_share(expected)
                ok = db >= min_psnr and share > 0.002
                print("at %5.1f s (from %4.1f s)%s: PSNR %6.2f dB, %5.1f %% of the pixels lit  %s"
                      % (at, start, ", %d x %d" % size if size else "", db, 100 * share, "ok" if ok else "FAILED"))
                sys.stdout.flush()
                passed += ok
                failed += not ok
        finally:
            if page:
                page.close()
        if o.bench:
            # Real time here (no virtual time): the page posts its report, then the browser is closed.
            url = "http://127.0.0.1:%d/index.html?bench=1&seed=%d&post=1&scale=%d%s" % (port, SEED, o.bench_scale,
                                                                               "&count=1" if o.count else "")
            if o.size:
                url += "&size=" + o.size
                cmd_size = ["--window-size=" + o.size.replace("x", ",")]
            else:
                cmd_size = []
            cmd = [o.chromium] + CHROMIUM_FLAGS + cmd_size + ["--user-data-dir=" + os.path.join(tmp, "bench-profile"), url]
            browser = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + (2400 if o.count else 900)
            while "/bench" not in server.posted and time.time() < deadline and browser.poll() is None:
                time.sleep(0.5)
            stop_browser(browser)
            report = server.posted.get("/bench", b"").decode()
            width, height = (int(v) for v in (o.size or "640x480").split("x"))
            print("frames per second in headless Chromium (SwiftShader), %d x %d:"
                  % (width // o.bench_scale, height // o.bench_scale))
            print("".join("  " + line + "\n" for line in report.splitlines()) if report else "  no report from the page")
    server.shutdown()
    if reference:
        reference.shutdown()
    if o.bench:
        return 0
    print("web stills took %.0f s" % (time.time() - started))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
