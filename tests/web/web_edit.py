#!/usr/bin/env python3
"""The show's editor (index.html?edit=1) used as a person uses it, in headless
Chromium at 1280 x 800 (device scale factor 1), with real mouse drags, wheel
and keys through the DevTools protocol; the saved file is the oracle:

- an effect's start dragged by N pixels: the saved file has the expected
  line, snapped (to frames, beats, other lanes' items) and free (Alt);
- Ctrl+wheel zooms about the pointer; a Shift-click selection moves together;
  an item dragged past its neighbour stops a frame before it;
- a label typed with quotes, backslashes and non-ASCII text reads back as typed;
- Ctrl+Z and Ctrl+Shift+Z give each earlier file back exactly;
- after an edit, the canvas is the page's own still of the saved file at the
  playhead, pixel for pixel;
- an edit the reader refuses leaves the file and the picture as they were and
  shows its FILE:LINE: problem;
- Insert on the sync lane shows the reactions it shifts before it is made;
- a drag on the ruler scrubs: the playhead follows the pointer to the frame
  and the canvas is the page's own still there; a Shift-drag sets the loop;
- a scrub is heard: grains of the music at the frame under the moving
  pointer, at most two at once; none for a click, a still pointer or a
  playing show;
- the wheel and Shift+wheel pan the view by the wheel's pixels;
- the open button's file dialog: a bad file is refused with its line, a good
  one replaces the tables;
- the schedule form's effect selector: a taken effect is refused, a free one
  written to the file.

--shots DIR keeps a screenshot of the editor (editor.png) to look at.
--bench runs the editor's bench instead (index.html?edit=1&bench=1): the time
from an edit to its frame on the canvas at 5, 45 and 89 s, printed.
"""
import argparse
import json
import math
import os
import re
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import DevTools, wait_for  # noqa: E402
from web_rehearse import CANVAS_JS, Run  # noqa: E402
from web_stills import serve_site  # noqa: E402

SEED = 7
FPS = 60
ALT, CTRL, SHIFT = 1, 2, 8
PAGE_FILES = ("index.html", "show.js", "show.wasm", "show.data", "editor.js", "editor_model.js", "editor_panel.js",
              "editor_timeline.js", "editor_input.js", "editor_file.js", "editor_scrub.js", "editor.css")


def number(v):
    """A time as the script file writes it: the shortest of 15 to 17 digits that reads back."""
    for digits in (15, 16, 17):
        text = "%.*g" % (digits, v)
        if float(text) == v:
            return text
    return text


def millisecond(v):
    """A time moved freely, as the file gets it: on the nearest millisecond (halves away from 0)."""
    return math.floor(v * 1000 + 0.5) / 1000


def line_of(text, prefix):
    return next((line for line in text.splitlines() if line.startswith(prefix)), None)


def summary(run):
    """The run's failures listed: the exit status (1 when any)."""
    if run.failures:
        print("%d FAILED:\n  %s" % (len(run.failures), "\n  ".join(run.failures)))
        return 1
    print("all passed")
    return 0


class Editor(Run):
    """The rehearsal test's run (its checks and their log) with the editor's hands."""

    def js(self, expression):
        return self.dt.evaluate(expression)

    def open(self, query):
        self.dt.open("about:blank")
        self.dt.send("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 800, "deviceScaleFactor": 1,
                                                            "mobile": False})
        self.dt.send("Page.navigate", {"url": self.base_url + "?" + query})
        ready = wait_for(lambda: any(l == "editor ready" for l in self.dt.console()), 120, self.dt)
        self.dt.next_frames(3)
        return ready

    def text(self):
        return self.js("editor.text()")

    def view(self):
        return self.js("({pps: editor.state.pps, t0: editor.state.t0, frame: editor.state.frame, "
                       "message: editor.state.message})")

    def x(self, t):
        return self.js("editor.left() + editor.x(%r)" % t)

    def lane_y(self, lane, dy):
        return self.js("editor.laneY(%s)" % json.dumps(lane)) + dy

    def mouse(self, kind, x, y, modifiers=0, buttons=1, click_count=1):
        self.dt.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "buttons": buttons,
                                                  "clickCount": click_count, "modifiers": modifiers})

    def drag(self, x0, y, dx, modifiers=0, steps=4):
        """Pressed at (x0, y), moved in steps to x0 + dx, let go."""
        self.mouse("mousePressed", x0, y, modifiers)
        for k in range(1, steps + 1):
            self.mouse("mouseMoved", x0 + dx * k / steps, y, modifiers)
        self.mouse("mouseReleased", x0 + dx, y, modifiers, buttons=0)
        self.dt.next_frames(2)

    def click(self, x, y, modifiers=0):
        self.mouse("mousePressed", x, y, modifiers)
        self.mouse("mouseReleased", x, y, modifiers, buttons=0)

    def double_click(self, x, y):
        self.click(x, y)
        self.mouse("mousePressed", x, y, click_count=2)
        self.mouse("mouseReleased", x, y, buttons=0, click_count=2)
        self.dt.next_frames(2)

    def wheel(self, x, y, delta_y, modifiers=0):
        self.dt.send("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": x, "y": y, "deltaX": 0,
                                                  "deltaY": delta_y, "modifiers": modifiers})
        self.dt.next_frames(2)

    def key(self, key, code, vk, modifiers=0, text=""):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code, "modifiers": modifiers,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text:
            down["text"] = text
        self.dt.send("Input.dispatchKeyEvent", down)
        self.dt.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "modifiers": modifiers,
                                                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})
        self.dt.next_frames(3)

    def type_text(self, text):
        self.dt.send("Input.insertText", {"text": text})

    def undo(self):
        self.key("z", "KeyZ", 90, CTRL)

    def redo(self):
        self.key("Z", "KeyZ", 90, CTRL | SHIFT)

    def go_to(self, t):
        """The playhead to t, typed (T, the time, Enter)."""
        self.key("t", "KeyT", 84, text="t")
        self.js("document.getElementById('edit-time').value = ''")
        self.type_text("%g" % t)
        self.key("Enter", "Enter", 13, text="\r")
        self.dt.next_frames(3)

    def canvas(self):
        return self.dt.evaluate(CANVAS_JS)["hash"]


def drags(ed, original):
    """Drags in the schedule and sync lanes; the files after each, in order."""
    files = [original]
    view = ed.view()
    pps = view["pps"]
    y = ed.lane_y("schedule", 20)
    x0 = round(ed.x(14.2))
    n = 30
    # Free (Alt): the start lands where the pointer put it, to the millisecond.
    ed.drag(x0, y, n, ALT)
    want = "schedule efekt_02 " + number(millisecond(14.2 + ((14.2 + n / pps) - 14.2)))
    ed.check(line_of(ed.text(), "schedule efekt_02") == want,
             "efekt_02's start dragged %d px with Alt: '%s' (want '%s')" % (n, line_of(ed.text(), "schedule efekt_02"),
                                                                          want))
    ed.undo()
    ed.check(ed.text() == original, "Ctrl+Z: the file as it was")
    # Snapped: a beat (0.4 s at 150 a minute) or another lane's item within 8 px, else the frame grid.
    ed.drag(x0, y, n)
    to = 14.2 + n / pps
    reach = 8 / pps
    candidates = [k * 60.0 / 150.0 for k in (int(to * 150 / 60), int(to * 150 / 60) + 1)]
    tables = ed.js("JSON.stringify([editor.state.tables.sync.map(function (e) { return e.time; }), "
                   "editor.state.tables.cues.map(function (c) { return c.time; })])")
    for times in json.loads(tables):
        candidates += times
    near = [c for c in candidates if abs(c - to) <= reach]
    snapped = min(near, key=lambda c: abs(c - to)) if near else round(to * FPS) / FPS
    want = "schedule efekt_02 " + number(14.2 + (snapped - 14.2))
    got = line_of(ed.text(), "schedule efekt_02")
    ed.check(got == want, "efekt_02's start dragged %d px, snapped: '%s' (want '%s')" % (n, got, want))
    files.append(ed.text())

    # Ctrl+wheel zooms about the pointer: the time under it stays.
    px = round(ed.x(4.6))
    under = ed.js("editor.t(%d)" % px)
    ed.wheel(px, ed.lane_y("sync", 30), -900, CTRL)
    after = ed.view()
    ed.check(after["pps"] > pps * 4 and abs(ed.js("editor.t(%d)" % px) - under) < 1e-9,
             "Ctrl+wheel zooms about the pointer (%.1f -> %.1f px/s, %.4f s stays under x %d)"
             % (pps, after["pps"], under, px))
    pps = after["pps"]

    # plum1 (4.3) and plum2 (4.9): a click and a Shift-click select both; a drag of plum2 moves both.
    ys = ed.lane_y("sync", 40)
    ed.click(ed.x(4.3), ys)
    ed.click(ed.x(4.9), ys, SHIFT)
    n = 24
    ed.drag(round(ed.x(4.9)), ys, n, ALT)
    dt = (4.9 + n / pps) - 4.9
    moved = [number(millisecond(v)) for v in (4.3 + dt, 4.9 + dt)]
    got = [line_of(ed.text(), "sync " + v + " ") for v in moved]
    ed.check(got == ['sync %s "plum1"' % moved[0], 'sync %s "plum2"' % moved[1]],
             "a Shift-click selection moves together: %s" % got)
    files.append(ed.text())

    # plum3 (6.5) alone dragged far right, past plum4 (7.1): it stops a frame before it.
    ed.click(ed.x(6.5), ys)
    ed.drag(round(ed.x(6.5)), ys, 400, ALT, steps=8)
    want = 'sync %s "plum3"' % number(millisecond(6.5 + ((7.1 - 1.0 / 60) - 6.5)))
    got = line_of(ed.text(), "sync 7.08")
    ed.check(got == want and line_of(ed.text(), "sync 7.1 ") == 'sync 7.1 "plum4"',
             "plum3 cannot cross plum4: '%s' (want '%s')" % (got, want))
    files.append(ed.text())
    return files


def label_edit(ed, files):
    """A double-click on cue 4's key, a label with quotes, backslashes and non-ASCII text typed in."""
    ed.key("f", "KeyF", 70, text="f")  # the whole show again
    label = 'po "pf1" \\ žaba ♪'
    ed.double_click(ed.x(25.3), ed.lane_y("cue", 40))
    opened = ed.js("!!document.getElementById('f-label')")
    if not ed.check(bool(opened), "a double-click on a cue key opens its form"):
        return
    # The kinds and the frame grid come from the show's own tables.
    kinds = ed.js("Array.prototype.map.call(document.getElementById('f-kind').options, "
                  "function (o) { return o.text; }).join(', ')")
    ed.check(kinds == "-1 fall, 1 rise, 2 flash, 3 lay out, 0 hold" and ed.js("editor.state.tables.frame_rate") == FPS,
             "the form names the show's cue kinds (%s), the page steps by its frame grid" % kinds)
    ed.js("document.getElementById('f-label').value = ''")
    ed.js("document.getElementById('f-label').focus()")
    ed.type_text(label)
    ed.key("Enter", "Enter", 13, text="\r")
    got = line_of(ed.text(), "cue 25.3 ")
    want = 'cue 25.3 1 0.01 1 "po \\"pf1\\" \\\\ žaba ♪"'
    ed.check(got == want, "the typed label is written escaped: %s" % got)
    files.append(ed.text())


def transport(ed):
    """The playhead's keys, the loop, play and pause, and a marquee selection."""
    def frame():
        return ed.view()["frame"]
    ed.go_to(21.5)
    for (key, code, vk, modifiers), want in ((("ArrowRight", "ArrowRight", 39, 0), 1291 / 60),
                                             (("ArrowLeft", "ArrowLeft", 37, 0), 1290 / 60),
                                             (("ArrowRight", "ArrowRight", 39, SHIFT), 22.5),
                                             (("ArrowLeft", "ArrowLeft", 37, SHIFT), 21.5),
                                             (("End", "End", 35, 0), 5399 / 60), (("Home", "Home", 36, 0), 0.0)):
        ed.key(key, code, vk, modifiers)
        ed.check(frame() == want, "%s%s: the frame at %.4f s (%s)" % ("Shift+" if modifiers else "", key, want, frame()))
    # L loops efekt_06's window (41.5 to 48.5); played from 48.3 it comes round to 41.5.
    ed.go_to(48.3)
    ed.key("l", "KeyL", 76, text="l")
    loop = ed.js("editor.state.loop")
    ed.check(loop == {"from": 41.5, "to": 48.5}, "L loops the effect's window: %s" % loop)
    ed.key(" ", "Space", 32, text=" ")
    seen = []

    def wrapped():
        seen.append(frame())
        return seen[-1] < 48.0
    ed.check(bool(wait_for(wrapped, 30, ed.dt)) and ed.js("editor.state.playing") and max(seen) < 48.5 + 0.1,
             "Space plays; at the loop's end it goes round to its start (frames %.2f .. %.2f)" % (min(seen), max(seen)))
    ed.key(" ", "Space", 32, text=" ")
    ed.key("l", "KeyL", 76, text="l")
    ed.check(not ed.js("editor.state.playing") and ed.js("editor.state.loop") is None, "Space pauses, L again: no loop")
    # A marquee over the sync lane from 15.6 to 20 s takes "hlas1 - fade stop" and "hlas1 - fade out".
    y = ed.lane_y("sync", 60)
    ed.drag(round(ed.x(15.6)), y, round(ed.x(20.0)) - round(ed.x(15.6)))
    chosen = sorted(ed.js("Object.keys(editor.state.selection)"))
    ed.check(chosen == ["1:10", "1:11"], "a marquee selects the markers inside it: %s" % chosen)


def landed(ed, px):
    """The frame a scrub to client x px lands on: the first at or after the time under it."""
    return math.ceil(ed.js("editor.t(%r)" % px) * FPS - 1e-6) / FPS


def scrub_sound(ed):
    """The music heard while the playhead is dragged on the ruler: grains of it (window.__scrubGrains,
    the page's log of each grain's place in the music) at the frame under the pointer, as it moves,
    no more than two at once; none for a plain click, none while the pointer stands, none while the
    show plays (its music is heard then)."""
    ed.check(bool(wait_for(lambda: ed.js("!!editor.state.peaks"), 60, ed.dt)), "the music is decoded")
    y = ed.lane_y("ruler", 12)
    grains = "window.__scrubGrains"
    ed.js(grains + ".length = 0")
    ed.click(round(ed.x(12.0)), y)
    ed.dt.pump(0.3)
    ed.check(ed.js(grains + ".length") == 0 and abs(ed.view()["frame"] - landed(ed, round(ed.x(12.0)))) < 1e-9,
             "a plain click on the ruler moves the playhead and plays no grain (%d)" % ed.js(grains + ".length"))
    # Pressed at 20 s, moved right a step at a time to 30 s, each step given time to be heard.
    x0, x1, steps = round(ed.x(20.0)), round(ed.x(30.0)), 12
    ed.mouse("mousePressed", x0, y)
    heard, wrong = [], []
    for k in range(1, steps + 1):
        px = x0 + round((x1 - x0) * k / steps)
        before = ed.js(grains + ".length")
        ed.mouse("mouseMoved", px, y)
        ed.dt.pump(0.12)
        new = ed.js(grains + ".slice(%d)" % before)
        for g in new:
            heard.append(g)
            if abs(g["at"] - landed(ed, px)) > 1e-9:
                wrong.append((round(g["at"], 4), round(landed(ed, px), 4)))
    ed.dt.pump(0.4)  # the pointer stands, still pressed
    still = ed.js(grains + ".length") - len(heard)
    ed.mouse("mouseReleased", x1, y, buttons=0)
    places = [g["at"] for g in heard]
    ed.check(len(heard) >= steps // 2 and not wrong and places == sorted(places) and
             places[0] > landed(ed, x0) and places[-1] <= landed(ed, x1) and max(g["flight"] for g in heard) <= 2 and still == 0,
             "a drag on the ruler from 20 to 30 s in %d steps: %d grains at the frame under the pointer, in order "
             "(%s .. %s), at most %d at once, %d while the pointer stood; off the pointer: %s"
             % (steps, len(heard), places[0] if places else "-", places[-1] if places else "-",
                max([g["flight"] for g in heard] or [0]), still, wrong))
    # Playing, a drag moves the music itself: no grain over it.
    ed.key(" ", "Space", 32, text=" ")
    ed.js(grains + ".length = 0")
    ed.drag(round(ed.x(40.0)), y, round(ed.x(45.0)) - round(ed.x(40.0)), steps=6)
    playing = ed.js("editor.state.playing")
    ed.key(" ", "Space", 32, text=" ")
    ed.check(playing and ed.js(grains + ".length") == 0, "a drag on the ruler while the show plays: no grain (%d)"
             % ed.js(grains + ".length"))


def ruler_wheel_open(ed, dt, tmp):
    """The ruler (scrub and loop), the wheel's pan, the schedule form's effect and the open button, on
    the show's own tables. Returns the time and the canvas where the scrub landed."""
    y = ed.lane_y("ruler", 12)
    # A scrub: pressed at 10 s, dragged to 40 s, then back to 33.3 s and let go.
    stops = [("pressed", round(ed.x(10.0))), ("dragged", round(ed.x(40.0))), ("let go", round(ed.x(33.3)))]
    for what, px in stops:
        if what == "pressed":
            ed.mouse("mousePressed", px, y)
        else:
            ed.mouse("mouseMoved", px, y)
        if what == "let go":
            ed.mouse("mouseReleased", px, y, buttons=0)
        ed.dt.next_frames(3)
        ed.check(abs(ed.view()["frame"] - landed(ed, px)) < 1e-9, "ruler %s at x %d: the playhead on the frame "
                 "under it (%.4f s, want %.4f s)" % (what, px, ed.view()["frame"], landed(ed, px)))
    scrubbed = (ed.view()["frame"], ed.canvas())

    # Shift-drags on the ruler set the loop to the dragged range, either way; one under 3 px clears it.
    for t0, t1, want in ((50.0, 56.0, True), (60.0, 52.5, True), (30.0, None, False)):
        x0 = round(ed.x(t0))
        dx = round(ed.x(t1)) - x0 if t1 is not None else 2
        a, b = ed.js("editor.t(%r)" % x0), ed.js("editor.t(%r)" % (x0 + dx))
        ed.drag(x0, y, dx, SHIFT)
        loop = ed.js("editor.state.loop")
        fa, fb = (max(0, math.ceil(v * FPS - 1e-6) / FPS) for v in (a, b))  # on the frames a scrub lands on
        expected = {"from": min(fa, fb), "to": max(fa, fb)} if want else None
        ed.check(loop == expected and ed.view()["frame"] == scrubbed[0],
                 "Shift-drag on the ruler from %.2f to %.2f s: loop %s (want %s), playhead stays"
                 % (a, b, loop, expected))

    # Zoomed in about 40 s, the wheel pans by its pixels: later down, earlier up, Shift+wheel too.
    ed.wheel(round(ed.x(40.0)), ed.lane_y("sync", 30), -900, CTRL)
    for modifiers, delta in ((0, 240), (0, -120), (SHIFT, 180), (SHIFT, -300)):
        before = ed.view()
        ed.wheel(round(ed.x(40.0)), ed.lane_y("sync", 30), delta, modifiers)
        after = ed.view()
        moved = after["t0"] - before["t0"]
        ed.check(after["pps"] == before["pps"] and abs(moved - delta / before["pps"]) < 1e-9,
                 "%swheel %+d px: the view moves %+.4f s (want %+.4f s)"
                 % ("Shift+" if modifiers else "", delta, moved, delta / before["pps"]))
    ed.key("f", "KeyF", 70, text="f")

    # The schedule form's effect selector, by keys: efekt_04 -> efekt_05 (the next choice).
    def choose_next_effect(at):
        ed.double_click(ed.x(at), ed.lane_y("schedule", 20))
        if not ed.js("!!document.getElementById('f-effect')"):
            return False
        named.append(ed.js("[].map.call(document.getElementById('f-effect').options, function (o) "
                           "{ return o.textContent; })"))
        ed.key("Tab", "Tab", 9)  # from the time field to the effect
        ed.key("ArrowDown", "ArrowDown", 40)
        ed.key("Enter", "Enter", 13, text="\r")
        return True
    named = []
    before = ed.text()
    opened = choose_next_effect(31.0)
    ed.check(named and len(named[0]) == 12 and named[0][3] == "efekt_04 \u00b7 park and tree" and
             named[0][-1] == "none", "the form's effect choices are named for what they show: %s" % named)
    ed.check(opened and "efekt_05 is scheduled twice" in ed.js("editor.message()") and ed.text() == before,
             "efekt_05 chosen for efekt_04 while it plays at 36 s: refused ('%s'), the file as it was"
             % ed.js("editor.message()"))
    ed.key("Escape", "Escape", 27)
    ed.key("Escape", "Escape", 27)
    ed.click(ed.x(38.0), ed.lane_y("schedule", 20))
    ed.key("Delete", "Delete", 46)
    ed.check(line_of(ed.text(), "schedule efekt_05") is None, "Delete removes efekt_05's entry")
    opened = choose_next_effect(31.0)
    ed.check(opened and line_of(ed.text(), "schedule efekt_05") == "schedule efekt_05 29" and
             line_of(ed.text(), "schedule efekt_04") is None,
             "efekt_05 chosen for the entry at 29 s: '%s'" % line_of(ed.text(), "schedule efekt_05"))

    # The open button: its file dialog answered with a file.
    bx, by = ed.js("(function (r) { return [r.left + r.width / 2, r.top + r.height / 2]; })"
                   "(document.getElementById('edit-open').getBoundingClientRect())")
    base = ed.text()
    bad = os.path.join(tmp, "opened_bad.script")
    with open(bad, "w") as f:
        f.write(base.replace("schedule efekt_06 41.5", "schedule efekt_02 41.5"))
    good = os.path.join(tmp, "opened.script")
    with open(good, "w") as f:
        f.write(base.replace("sync 4.3 ", "sync 4.4 "))
    lines = base.splitlines()
    refusal = "opened_bad.script:%d: efekt_02 is scheduled twice (also on line %d)" % (
        lines.index("schedule efekt_06 41.5") + 1, lines.index("schedule efekt_02 14.2") + 1)
    for path, message, name, text in ((bad, refusal, ed.js("editor.state.tables.name"), base),
                                      (good, "", "opened.script", base.replace("sync 4.3 ", "sync 4.4 "))):
        def state():
            return ed.js("editor.message()"), ed.js("editor.state.tables.name"), ed.text() == text
        chosen = dt.choose_file(path, lambda: ed.click(bx, by))
        wait_for(lambda: state() == (message, name, True), 10, dt)
        got = state()
        ed.check(chosen and got == (message, name, True),
                 "open button, %s: message '%s', tables '%s' (%s)" % (os.path.basename(path), got[0], got[1],
                                                                    "as expected" if got[2] else "WRONG"))
    return scrubbed


def still_of(ed, dt, at, script=""):
    """The canvas of the page's own still at show time at (of a script file in the site, if named)."""
    dt.open(ed.base_url + "?at=%r&start=%d&seed=%d%s" % (at, int(at), SEED, "&script=" + script if script else ""))
    wait_for(lambda: any(l.startswith("show ended") for l in dt.console()), 120, dt)
    return ed.canvas() if any(l.startswith("Still at") for l in dt.console()) else None


def server_save(ed, dt, site, tmp, original):
    """The editor served by tools/edit.sh's server: the file it serves is opened
    under its own name, and Ctrl+S after an edit writes that file."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lib"))
    import edit_server  # noqa: E402
    mine = os.path.join(tmp, "mine.script")
    with open(mine, "w", encoding="utf-8") as f:
        f.write(original)
    server = edit_server.serve(site, mine, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        served = Editor(dt, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        served.failures = ed.failures
        if not ed.check(served.open("edit=1&seed=%d&script=/script" % SEED), "the editor starts from its server"):
            return
        ed.check(served.js("editor.state.tables.name") == "mine.script" and served.text() == original,
                 "the served file is opened under its own name (%s)" % served.js("editor.state.tables.name"))
        served.drag(round(served.x(14.2)), served.lane_y("schedule", 20), 30, ALT)
        edited = served.text()
        ed.check(edited != original, "an edit in the served file")
        served.key("s", "KeyS", 83, CTRL)
        wait_for(lambda: open(mine, encoding="utf-8").read() == edited, 20, dt)
        ed.check(open(mine, encoding="utf-8").read() == edited and not served.js("editor.message()"),
                 "Ctrl+S writes the served file through the server")
    finally:
        server.shutdown()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--shots", help="keep a screenshot of the editor here (editor.png)")
    ap.add_argument("--bench", action="store_true", help="print the edit-to-frame bench instead")
    o = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        server, site = serve_site(o.web_dir, tmp, PAGE_FILES)
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=900)
        ed = Editor(dt, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        try:
            if o.bench:
                ed.check(ed.open("edit=1&bench=1&seed=%d" % SEED), "the editor's bench ran")
                print(ed.js("Module.editBenchReport") or "no report")
                return 1 if ed.failures else 0
            if not ed.check(ed.open("edit=1&seed=%d" % SEED), "the editor starts"):
                print("\n".join(dt.console()[-20:]))
                return 1
            original = ed.text()
            ed.check(original.count("\n") == 66 and line_of(original, "schedule efekt_02") == "schedule efekt_02 14.2",
                     "the editor holds the show's tables (%d lines)" % original.count("\n"))
            ed.check(ed.js("editor.state.bpm") == 150, "the data pack's tempo: %s beats a minute"
                     % ed.js("editor.state.bpm"))
            # The schedule lane names each effect for what it shows, as the effect itself says.
            labels = ed.js("editor.scheduleLabels()")
            ed.check(len(labels) == 11 and len(set(labels)) == 11 and "efekt_04 \u00b7 park and tree" in labels and
                     all(re.fullmatch(r"efekt_%02d \u00b7 [a-z-]+( [a-z-]+){1,3}" % (k + 1), label)
                         for k, label in enumerate(labels)),
                     "the schedule lane names the effects for what they show: %s" % labels)

            files = drags(ed, original)
            label_edit(ed, files)

            # Undo all the way back and redo all the way forward: each file exactly.
            for i in range(len(files) - 2, -1, -1):
                ed.undo()
                ed.check(ed.text() == files[i], "Ctrl+Z gives file %d back exactly" % i)
            for i in range(1, len(files)):
                ed.redo()
                ed.check(ed.text() == files[i], "Ctrl+Shift+Z gives file %d back exactly" % i)

            transport(ed)
            ed.check(ed.text() == files[-1], "the transport and selection changed no table")

            # An edit in view of the playhead: efekt_03 a second early, the playhead at 21.5 s.
            ed.go_to(21.5)
            ed.check(abs(ed.view()["frame"] - 21.5) < 1e-9, "a typed time puts the playhead there (%s)"
                     % ed.view()["frame"])
            before = ed.canvas()
            pps = ed.view()["pps"]
            ed.drag(ed.x(22.0), ed.lane_y("schedule", 20), -pps * 1.0, ALT)
            ed.dt.next_frames(4)
            edited = ed.text()
            after = ed.canvas()
            start = float(line_of(edited, "schedule efekt_03").split()[2])
            ed.check(after != before and abs(start - 21.0) < 0.05,
                     "efekt_03 dragged to 21 s: the picture at 21.5 s changes (%s)"
                     % line_of(edited, "schedule efekt_03"))
            shot = None
            if o.shots:
                os.makedirs(o.shots, exist_ok=True)
                # In a fly-through, a sync event selected.
                ed.go_to(44.8)
                ed.click(ed.x(44.2), ed.lane_y("sync", 40))
                ed.dt.next_frames(3)
                shot = os.path.join(o.shots, "editor.png")
                dt.screenshot(shot)
                ed.go_to(21.5)

            # A refused edit: cue 7's value 11 (beyond the flash's 10).
            ed.double_click(ed.x(36.0), ed.lane_y("cue", 40))
            ed.js("document.getElementById('f-value').value = '11'")
            ed.js("document.getElementById('f-value').focus()")
            ed.key("Enter", "Enter", 13, text="\r")
            ed.dt.next_frames(4)
            message = ed.js("getComputedStyle(document.getElementById('edit-message')).display === 'none' ? '' : "
                            "document.getElementById('edit-message').textContent")
            ed.check(message.startswith("show.script:") and message.endswith(": cue value 11 lies outside 0 to 10"),
                     "the refused edit's problem is shown: '%s'" % message)
            ed.check(ed.text() == edited and ed.canvas() == after, "the refused edit changed neither file nor picture")
            ed.key("Escape", "Escape", 27)
            ed.key("Escape", "Escape", 27)

            # Insert on the sync lane at 14.0: the reactions it shifts, shown first.
            ed.click(ed.x(13.2), ed.lane_y("sync", 40))
            ed.go_to(14.0)
            ed.key("Insert", "Insert", 45)
            shown = ed.js("getComputedStyle(document.getElementById('edit-confirm')).display !== 'none' && "
                          "document.getElementById('edit-confirm').textContent")
            ed.check(bool(shown) and "sync 9 efekt_02 \u00b7 rolling past houses: the fog opens  14.200 s \u2192 14.000 s" in shown and
                     ed.text() == edited, "Insert shows the reactions it shifts before it is made")
            ed.key("Enter", "Enter", 13, text="\r")
            ed.check(line_of(ed.text(), "sync 14 ") == 'sync 14 "new"', "Enter makes the insert")
            ed.undo()
            ed.check(ed.text() == edited, "Ctrl+Z takes the insert back")

            # The canvas is the page's own still of the saved file at the playhead (compared below).
            ed.go_to(21.5)
            frame = ed.canvas()

            # Ctrl+S: the download is the file.
            downloads = os.path.join(tmp, "downloads")
            os.mkdir(downloads)
            dt.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads}, session=False)
            ed.key("s", "KeyS", 83, CTRL)
            saved = os.path.join(downloads, "show.script")
            wait_for(lambda: os.path.exists(saved) and open(saved, encoding="utf-8").read() == edited, 20, dt)
            ed.check(os.path.exists(saved) and open(saved, encoding="utf-8").read() == edited,
                     "Ctrl+S downloads show.script with the edited tables")

            # Files dropped on the editor: a bad one is refused, a good one replaces the tables.
            bad = os.path.join(tmp, "bad.script")
            with open(bad, "w") as f:
                f.write(edited.replace("schedule efekt_04 29", "schedule efekt_02 29"))
            dt.drop_file(bad, 640, 700)
            wait_for(lambda: ed.js("editor.message()"), 10, dt)
            ed.check(ed.js("editor.message()") == "bad.script:8: efekt_02 is scheduled twice (also on line 6)" and
                     ed.text() == edited, "a bad file dropped: '%s', the tables stay" % ed.js("editor.message()"))
            good = os.path.join(tmp, "good.script")
            with open(good, "w") as f:
                f.write("# mine\n" + original.replace("sync 4.3 ", "sync 4.25 "))
            dt.drop_file(good, 640, 700)
            wait_for(lambda: ed.js("editor.state.tables.name") == "good.script", 10, dt)
            ed.check(ed.text() == "# mine\n" + original.replace("sync 4.3 ", "sync 4.25 ") and
                     not ed.js("editor.message()") and
                     ed.js("editor.state.tables.undo") == 0, "a good file dropped replaces the tables, history anew")
            with open(os.path.join(site, "edited.script"), "w") as f:
                f.write(edited)
            still = still_of(ed, dt, 21.5, "edited.script")
            ed.check(still is not None and still == frame,
                     "after the edit the canvas is the page's still of the saved file at 21.5 s (%s, %s)"
                     % (frame, still))

            if ed.check(ed.open("edit=1&seed=%d" % SEED), "the editor starts again"):
                scrub_sound(ed)
                at, frame = ruler_wheel_open(ed, dt, tmp)
                still = still_of(ed, dt, at)
                ed.check(still is not None and still == frame,
                         "after a scrub the canvas is the page's still at %.4f s (%s, %s)" % (at, frame, still))
            server_save(ed, dt, site, tmp, original)
            if shot:
                print("screenshot: %s" % shot)
        finally:
            dt.close()
            server.shutdown()
        return summary(ed)


if __name__ == "__main__":
    sys.exit(main())
