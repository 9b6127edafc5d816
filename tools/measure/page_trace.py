#!/usr/bin/env python3
"""Where the browser spends a frame of the page, window by window: a DevTools
trace of every process of headless Chromium (SwiftShader) while the plain
page plays each effect's window in real time (its first 3 s, as
editor_fps.py plays it), summed per thread and per slice, in milliseconds
per frame drawn.

  tools/measure/page_trace.py --web-dir build-web [--windows 2,11] [--top 12]

For each window: the frames drawn and their rate; the busiest threads (the
time their trace slices cover, nested slices counted once); the slices that
take the most of it, by their own time (what is left of a slice once the
slices inside it are taken out); and what the GPU process's main thread was
doing when it waited for the GPU to finish (the chain of slices around
ContextVk::finishImpl). Tracing costs time of its own, so the rates are a
little below editor_fps.py's. Figures only: it asserts nothing (exit 2 when
the page does not run). Run it on a quiet machine.
"""
import argparse
import collections
import json
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import editor_fps  # noqa: E402
from devtools import DevTools  # noqa: E402
from web_edit import PAGE_FILES  # noqa: E402
from web_stills import serve_site  # noqa: E402

CATEGORIES = ["gpu", "viz", "cc", "toplevel", "blink", "v8.execute", "gpu.angle", "disabled-by-default-gpu.service",
              "disabled-by-default-gpu.decoder"]
WAIT = "ContextVk::finishImpl"


def complete_slices(events):
    """The trace's complete slices ('X' with a duration) by (pid, tid), in order."""
    by_thread = collections.defaultdict(list)
    for e in events:
        if e.get("ph") == "X" and "dur" in e:
            by_thread[(e["pid"], e["tid"])].append(e)
    for slices in by_thread.values():
        slices.sort(key=lambda e: (e["ts"], -e["dur"]))
    return by_thread


def own_times(by_thread):
    """Microseconds of each (thread, slice name) left once the slices nested inside are taken out."""
    own = collections.Counter()
    for thread, slices in by_thread.items():
        stack = []  # [slice, its own time so far]
        for e in slices:
            while stack and stack[-1][0]["ts"] + stack[-1][0]["dur"] <= e["ts"]:
                done = stack.pop()
                own[(thread, done[0]["name"])] += done[1]
            if stack:
                parent = stack[-1]
                parent[1] -= min(e["dur"], parent[0]["ts"] + parent[0]["dur"] - e["ts"])
            stack.append([e, e["dur"]])
        for done in stack:
            own[(thread, done[0]["name"])] += done[1]
    return own


def wait_chains(by_thread):
    """Microseconds of WAIT by the chain of slices around it."""
    chains = collections.Counter()
    for slices in by_thread.values():
        for i, e in enumerate(slices):
            if e["name"] != WAIT:
                continue
            around = [p["name"] for p in slices[:i] if p["ts"] + p["dur"] >= e["ts"] + e["dur"]]
            chains[" > ".join(around[-5:] + [WAIT])] += e["dur"]
    return chains


def trace_window(dt, start, end):
    """The frames drawn while the window plays, and the trace's events."""
    dt.events = []
    dt.send("Tracing.start", {"traceConfig": {"includedCategories": CATEGORIES}, "transferMode": "ReportEvents"},
            session=False)
    played = dt.send("Runtime.evaluate", {"expression": editor_fps.PLAY_WINDOW_JS % (start, end),
                                          "awaitPromise": True, "returnByValue": True})["result"]["value"]
    dt.send("Tracing.end", session=False)
    events = []
    deadline = time.time() + 120
    while time.time() < deadline:
        message = dt._read_message()
        if message.get("method") == "Tracing.dataCollected":
            events += message["params"]["value"]
        elif message.get("method") == "Tracing.tracingComplete":
            break
    return played, events


def report(number, played, events, top):
    processes, threads = {}, {}
    for e in events:
        if e.get("ph") == "M" and e.get("name") == "process_name":
            processes[e["pid"]] = e["args"]["name"]
        elif e.get("ph") == "M" and e.get("name") == "thread_name":
            threads[(e["pid"], e["tid"])] = e["args"]["name"]
    frames = max(1, played["frames"])

    def where(thread):
        return "%s / %s" % (processes.get(thread[0], thread[0]), threads.get(thread, thread[1]))

    def per_frame(us):
        return us / 1000.0 / frames

    print("window %d: %d frames in %.0f ms, %.1f frames per second" % (
        number, played["frames"], played["ms"], 1000.0 * played["frames"] / played["ms"] if played["ms"] else 0.0))
    by_thread = complete_slices(events)
    own = own_times(by_thread)
    busy = collections.Counter()
    for (thread, _), us in own.items():
        busy[thread] += us
    print("  busiest threads, ms per frame:")
    for thread, us in busy.most_common(6):
        print("    %6.2f  %s" % (per_frame(us), where(thread)))
    print("  slices by their own time, ms per frame:")
    for (thread, name), us in own.most_common(top):
        print("    %6.2f  %-58s %s" % (per_frame(us), name[:58], where(thread)))
    for chain, us in wait_chains(by_thread).most_common(3):
        print("  waiting for the GPU, %.2f ms per frame, in: %s" % (per_frame(us), chain))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--web-dir", required=True, help="the page's build (tools/web.sh: build-web)")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--windows", help="only these windows, by number (e.g. 2,11)")
    ap.add_argument("--top", type=int, default=12, help="slices listed per window (default 12)")
    o = ap.parse_args()
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        server, _ = serve_site(o.web_dir, tmp, PAGE_FILES)
        base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=3600)
        try:
            # The windows from the editor's tables, then the plain page at 640 x 480, as editor_fps.py.
            if not editor_fps.open_rehearsing(dt, base + "?edit=1&seed=%d" % editor_fps.SEED, (1280, 800)):
                print("the editor did not start")
                return 2
            entries = json.loads(dt.evaluate("JSON.stringify(editor.state.tables.schedule)"))
            windows = [(e["start"], min(n["start"], e["start"] + editor_fps.WINDOW_SECONDS))
                       for e, n in zip(entries, entries[1:]) if e["effect"] != "none"]
            numbers = [int(n) for n in o.windows.split(",")] if o.windows else range(1, len(windows) + 1)
            if not editor_fps.open_rehearsing(dt, base + "?rehearse=1&autostart=1&seed=%d" % editor_fps.SEED,
                                              (640, 480)):
                print("the page did not start")
                return 2
            for n in numbers:
                if 1 <= n <= len(windows):
                    played, events = trace_window(dt, *windows[n - 1])
                    report(n, played, events, o.top)
        finally:
            dt.close()
            server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
