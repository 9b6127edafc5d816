#!/usr/bin/env python3
"""The page's URL options in headless Chromium: read by the programs' rules.

Each bad option, and each still the show cannot draw (before the start, at or
after the end), must be shown on the page instead of a show (its message box,
with the start screen gone) and in the console as a failure (status 2), with
the programs' own wording; the page must not report a still drawn. A good
still that starts on a frame drawing nothing is reported drawn (its picture is
compared with show_capture by web_stills.py).
"""
import argparse
import html
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
from web_stills import serve, web_build_present  # noqa: E402

# (URL query, the problem the page must show); None: a good query.
CASES = [
    ("at=abc", "at: 'abc' is not a number of seconds"),
    ("at=0x10", "at: '0x10' is not a number of seconds"),
    ("at=95", "the still at 95 s lies at or after the end of the show (90 s)"),
    ("at=5&start=10", "the still at 5 s lies before start"),
    ("at=30&start=abc", "start: 'abc' is not a number of seconds"),
    ("at=30&seed=-5", "seed: '-5' is not a seed: a whole number from 0 to 4294967295"),
    ("at=30&seed=4294967296", "seed: '4294967296' is not a seed"),
    ("bench=1&scale=0", "scale: '0' is not a whole number from 1 to 16"),
    # Without a still: refused before the start screen asks for a click.
    ("start=abc", "start: 'abc' is not a number of seconds"),
    ("start=95", "start: 95 s lies at or after the end of the show (90 s)"),
    ("seed=", "seed: '' is not a seed"),
    ("at=63&start=62.999&seed=4294967295", None),
    ("at=4.334&start=4", None),  # the still is the frame at 4.35 s
]


def message_box(dom):
    """The text of the page's message box when it is shown, else None."""
    m = re.search(r'<div id="message" style="display: flex;">(.*?)</div>', dom, re.S)
    return html.unescape(m.group(1)) if m else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--chromium", default="chromium")
    o = ap.parse_args()
    if not web_build_present(o.web_dir):
        return 1
    server = serve(o.web_dir)
    port = server.server_address[1]
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        # One browser for every case, each a page loaded anew.
        page = devtools.DevTools(o.chromium, os.path.join(tmp, "profile"), 1800)
        try:
            for query, problem in CASES:
                url = "http://127.0.0.1:%d/index.html?%s" % (port, query)
                page.open(url)
                devtools.wait_for(lambda: any(line.startswith("show ended") for line in page.console()), 300, page)
                lines = page.console()
                out = page.evaluate("document.documentElement.outerHTML")
                ok = check(query, problem, lines, out)
                passed += ok
                failed += not ok
        finally:
            page.close()
    server.shutdown()
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


def check(query, problem, lines, out):
    """One case judged from the page's console lines and its DOM, printed; True when it passed."""
    shown = message_box(out)
    drawn = any(line.startswith("Still at") for line in lines)
    if problem is None:
        ok = drawn and shown is None and "show ended with status 0" in lines
        why = "" if ok else "no still drawn, or a message: %r" % shown
    else:
        in_console = any(problem in line for line in lines)
        ok = (shown is not None and problem in shown and in_console and not drawn
              and "show ended with status 2" in lines and 'id="start" style="display: none;"' in out)
        why = "" if ok else "page: %r; console: %s" % (shown, " | ".join(lines[-6:]))
    print("?%-40s %s %s" % (query, "ok" if ok else "FAILED", why))
    sys.stdout.flush()
    return ok


if __name__ == "__main__":
    sys.exit(main())
