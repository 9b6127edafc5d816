#!/usr/bin/env python3
"""The editor never loses an author's work, tried as a person uses it: the
page served by the editor's own server (tools/lib/edit_server.py) on a file
of the author's, in headless Chromium at 1280 x 800 with real mouse and keys:

- a save after one drag changes that one line of the file: comments, blank
  lines and every other line stay byte for byte;
- the unsaved mark (title and status line) comes with an edit and goes with
  a save, which says "saved to FILE at HH:MM:SS";
- a change on disk is noticed while the page is open (taken at once with
  nothing unsaved; asked about with edits unsaved), and a save over a newer
  file is refused (409) with the choice to load theirs or save mine over it;
- edits left unsaved when the page is left are offered back when the same
  file at the same version is opened again, and leaving asks first;
- a file that cannot be read as it is keeps its FILE:LINE: problem shown,
  saves go nowhere until the author chooses the built-in tables, then to it;
- a form with one refused field changes nothing (Enter, then Escape);
- after a click on a panel button the keys still work; Ctrl+S saves from a
  text field; the selection panel is current after a delete;
- at 1024 x 700, 1280 x 720, 1366 x 657, 1920 x 1080 and 2560 x 1440 every
  lane, the status line and the panels are in the window, the picture 4:3
  (larger than 640 x 480 where there is room), the clock's text not cut.

--shots DIR keeps a screenshot at each size to look at.
"""
import argparse
import os
import re
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lib"))
import edit_server  # noqa: E402
from devtools import DevTools, wait_for  # noqa: E402
from web_edit import ALT, CTRL, SEED, SHIFT, Editor, line_of, summary  # noqa: E402

NAME = "mine.script"


class Author(Editor):
    def file(self):
        with open(self.path, encoding="utf-8") as f:
            return f.read()

    def write(self, text):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(text)

    def box(self):
        """The question box's text while it is shown, else ''."""
        return self.js("(function (b) { return getComputedStyle(b).display === 'none' ? '' : b.textContent; })"
                       "(document.getElementById('edit-confirm'))")

    def press_button(self, selector_js):
        """A real click in the middle of the element selector_js finds."""
        r = self.js("(function (e) { if (!e) return null; var r = e.getBoundingClientRect(); "
                    "return [r.left + r.width / 2, r.top + r.height / 2]; })(%s)" % selector_js)
        if r:
            self.click(r[0], r[1])
            self.dt.next_frames(3)
        return r is not None

    def choose(self, label):
        """The question box's button whose text starts with label."""
        return self.press_button("[].find.call(document.querySelectorAll('#edit-confirm button'), function (b) "
                                 "{ return b.textContent.indexOf(%r) === 0; })" % label)

    def status(self):
        return self.js("({title: document.title, dirty: editor.file().dirty, note: editor.file().note})")

    def save(self):
        self.key("s", "KeyS", 83, CTRL)

    def leave(self):
        """The page left as a link leaves it; a "leave the page?" question it asks is answered yes.
        The question's kind (beforeunload), or None when none was asked."""
        self.dt.events = []
        self.dt.send("Runtime.evaluate", {"expression": "setTimeout(function () { location.href = 'about:blank'; }, 0)"})
        asked = None
        end = time.time() + 30
        while time.time() < end:
            e = self.dt._read_message()
            if e.get("method") == "Page.javascriptDialogOpening":
                asked = e["params"].get("type")
                self.dt.send("Page.handleJavaScriptDialog", {"accept": True})
            elif e.get("method") == "Page.frameNavigated" and "parentId" not in e["params"]["frame"]:
                break
        return asked

    def open(self, query):
        if self.dt.session and self.js("location.href") != "about:blank":
            self.leave()
        return Editor.open(self, query)

    def nudge(self, t, lane="sync"):
        """The item at t dragged 30 px right, freely: one edit."""
        self.drag(self.x(t), self.lane_y(lane, 20 if lane == "schedule" else 40), 30, ALT)


def changed_lines(before, after):
    a, b = before.splitlines(True), after.splitlines(True)
    if len(a) != len(b):
        return None
    return [(x, y) for x, y in zip(a, b) if x != y]


def never_lose_work(ed, builtin):
    authored = builtin.replace("sync 4.3 ", "# hand note\n\nsync 4.3 ", 1).replace("schedule none 90", "schedule none   90")
    ed.write(authored)
    if not ed.check(ed.open("edit=1&seed=%d&script=/script" % SEED), "the editor starts from its server"):
        return
    ed.check(ed.text() == authored and not ed.status()["dirty"], "the file is opened as written, nothing unsaved")

    # 1. One drag, one save: one line of the file changes.
    ed.nudge(14.2, "schedule")
    wait_for(lambda: ed.status()["title"].startswith("\u25cf "), 5, ed.dt)  # the title a moment later
    st = ed.status()
    ed.check(st["dirty"] and st["title"].startswith("\u25cf ") and "unsaved" in ed.js("editor.statusLine()"),
             "an edit marks the file unsaved (title '%s')" % st["title"])
    edited = ed.text()
    ed.save()
    wait_for(lambda: ed.file() == edited and not ed.status()["title"].startswith("\u25cf"), 20, ed.dt)
    diff = changed_lines(authored, ed.file())
    ed.check(diff is not None and len(diff) == 1 and diff[0][0] == "schedule efekt_02 14.2\n",
             "a save after one drag changes one line, comments and spacing kept: %s" % diff)
    st = ed.status()
    ed.check(not st["dirty"] and not st["title"].startswith("\u25cf") and
             re.match(r"saved to %s at \d\d:\d\d:\d\d$" % NAME, st["note"]) is not None,
             "the save says so: '%s', the mark is gone" % st["note"])

    # 2. A change on disk, nothing unsaved here: taken at once.
    theirs = ed.file().replace("sync 4.9 ", "sync 4.95 ")
    ed.write(theirs)
    wait_for(lambda: ed.text() == theirs, 15, ed.dt)
    ed.check(ed.text() == theirs and "changed on disk" in ed.status()["note"],
             "a change on disk is noticed and loaded: '%s'" % ed.status()["note"])
    # With edits unsaved here: asked about; kept, a save over theirs is refused and asked again.
    ed.nudge(7.1)
    mine = ed.text()
    theirs2 = theirs.replace("sync 7.1 ", "sync 7.15 ")
    ed.write(theirs2)
    wait_for(lambda: ed.box(), 15, ed.dt)
    ed.check("changed on disk while edited here" in ed.box(), "edits unsaved: the change on disk is said: '%s'"
             % ed.box())
    ed.key("Escape", "Escape", 27)
    ed.save()
    wait_for(lambda: ed.box(), 15, ed.dt)
    ed.check("changed on disk since it was opened here" in ed.box() and ed.file() == theirs2,
             "a save over a newer file is refused, theirs kept: '%s'" % ed.box())
    ed.check(ed.choose("save mine over it"), "the choice has its buttons")
    wait_for(lambda: ed.file() == mine and not ed.status()["dirty"], 15, ed.dt)
    ed.check(ed.file() == mine and not ed.status()["dirty"], "'save mine over it' saves mine (%s, %s)"
             % (changed_lines(mine, ed.file()), ed.status()))

    # 3. Edits unsaved when the page is left: leaving asks, and the next visit offers them back.
    ed.nudge(10.8)
    unsaved = ed.text()
    asked = ed.leave()
    ed.check(asked == "beforeunload", "leaving with edits unsaved asks first (%s)" % asked)
    if ed.check(Editor.open(ed, "edit=1&seed=%d&script=/script" % SEED), "the editor opened again"):
        wait_for(lambda: ed.box(), 10, ed.dt)
        ed.check("Unsaved edits of %s" % NAME in ed.box() and ed.text() == mine,
                 "the kept edits are offered back: '%s'" % ed.box())
        ed.key("Enter", "Enter", 13, text="\r")
        ed.check(ed.text() == unsaved and ed.status()["dirty"] and ed.file() == mine,
                 "Enter restores them, unsaved, the file untouched")

    # 4. A file that cannot be read: its problem stays, saves go nowhere until a choice, then to it.
    garbage = mine.replace("schedule efekt_04 ", "schedule efekt_02 ")
    ed.write(garbage)
    ed.js("localStorage.clear()")
    ed.open("edit=1&seed=%d&script=/script" % SEED)
    problem = "%s:8: efekt_02 is scheduled twice (also on line 6)" % NAME
    ed.check("cannot be edited as it is" in ed.box() and problem in ed.box(), "a bad file: '%s'" % ed.box())
    before = ed.text()
    ed.nudge(14.2, "schedule")
    ed.save()
    ed.dt.pump(1)
    ed.check(problem in ed.box() and ed.file() == garbage and ed.text() == before,
             "a drag and Ctrl+S: no edit, no save; the problem stays, the file too")
    ed.check(ed.choose("start from the built-in tables") and ed.status()["dirty"], "the built-in tables, chosen")
    ed.save()
    wait_for(lambda: ed.file() == builtin and not ed.status()["dirty"], 15, ed.dt)
    ed.check(ed.file() == builtin, "then Ctrl+S replaces the bad file on the server")


def forms_and_keys(ed):
    """A refused form changes nothing; keys after a button; Ctrl+S in a field; the panel after a delete."""
    before = ed.text()
    levels = ed.js("editor.state.tables.undo")
    # Cue 4 (25.3 s): time 25.6 and value 11 -> refused whole.
    ed.double_click(ed.x(25.3), ed.lane_y("cue", 40))
    opened = ed.js("!!document.getElementById('f-value')")
    ed.js("document.getElementById('f-time').value = '25.6'; document.getElementById('f-value').value = '11'")
    ed.js("document.getElementById('f-value').focus()")
    ed.key("Enter", "Enter", 13, text="\r")
    message = ed.js("editor.message()")
    ed.check(opened and message.endswith("cue value 11 lies outside 0 to 10") and ed.text() == before,
             "a form with a refused value changes nothing: '%s'" % message)
    ed.key("Escape", "Escape", 27)
    ed.check(ed.text() == before and ed.js("editor.state.tables.undo") == levels, "Escape after it: still nothing")
    # 0x10 and inf are not numbers the file takes.
    for typed, said in (("0x10", "'0x10' is not a decimal number"), ("inf", "'inf' is not a finite number")):
        ed.double_click(ed.x(25.3), ed.lane_y("cue", 40))
        ed.js("document.getElementById('f-time').value = %r; document.getElementById('f-time').focus()" % typed)
        ed.key("Enter", "Enter", 13, text="\r")
        ed.check(said in ed.js("editor.message()") and ed.text() == before, "time %s: '%s'"
                 % (typed, ed.js("editor.message()")))
        ed.key("Escape", "Escape", 27)
        ed.key("Escape", "Escape", 27)
    # A panel button clicked, then the keys: Space plays, Space pauses.
    ed.press_button("document.getElementById('edit-play')")
    ed.press_button("document.getElementById('edit-play')")
    ed.key(" ", "Space", 32, text=" ")
    ed.check(ed.js("editor.state.playing"), "after a button, Space still plays")
    ed.key(" ", "Space", 32, text=" ")
    # Ctrl+S from the time field: the editor's save (a download here), never the browser's.
    ed.key("t", "KeyT", 84, text="t")
    ed.save()
    ed.check(ed.js("editor.file().note").startswith("downloaded "), "Ctrl+S in a text field saves: '%s'"
             % ed.js("editor.file().note"))
    ed.key("Escape", "Escape", 27)
    # '?' shows every key of the table the key handler reads; the Keys panel shows the same.
    ed.key("?", "Slash", 191, SHIFT, text="?")
    rows = ed.js("editor.keys()")
    shown = ed.box()
    listed = [r for r in rows if r[0] in shown and r[1] in shown]
    panel = ed.js("[].map.call(document.querySelectorAll('#edit-right tr'), function (tr) "
                  "{ return [tr.cells[0].textContent, tr.cells[1].textContent]; })")
    names = " ".join(r[0] for r in rows)
    ed.check(len(listed) == len(rows) and panel == rows and all(k in names for k in ("Ctrl+S", "Ctrl+O", "Escape",
                                                                                    "Backspace")),
             "'?' lists all %d keys and mouse actions, as the Keys panel does" % len(rows))
    ed.key("Escape", "Escape", 27)
    ed.check(not ed.box(), "Escape closes the list")
    # Delete a selected sync event: the panel no longer shows it.
    ed.click(ed.x(10.2), ed.lane_y("sync", 40))
    shown = ed.js("document.getElementById('edit-inspector').textContent")
    ed.key("Delete", "Delete", 46)
    if ed.box():
        ed.key("Enter", "Enter", 13, text="\r")
    ed.check(shown.startswith("sync ") and ed.js("document.getElementById('edit-inspector').textContent") ==
             "nothing selected", "after a delete the selection panel is current ('%s' before)" % shown)
    # The pointer over a cue key names it, its label too.
    ed.mouse("mouseMoved", ed.x(25.3), ed.lane_y("cue", 40), buttons=0)
    hint = ed.js("document.getElementById('timeline').title")
    ed.check(hint == 'cue 4  25.3 1 0.01 rise "po   pf1 - f.in"', "a cue under the pointer is named: '%s'" % hint)
    # Cue 4's key (value 1) dragged up: its value, in tenths, one undo step.
    before_level = ed.text()
    x, y = ed.x(25.3), ed.js("editor.keyY(1)")
    ed.mouse("mousePressed", x, y)
    for dy in (-5, -10, -20):
        ed.mouse("mouseMoved", x, y + dy)
    ed.mouse("mouseReleased", x, y - 20, buttons=0)
    ed.dt.next_frames(2)
    changed = changed_lines(before_level, ed.text())
    value = float(changed[0][1].split()[2]) if changed and len(changed) == 1 else None
    ed.check(value is not None and value > 1 and round(value * 10) == value * 10 and
             changed[0][1].startswith("cue 25.3 "), "a cue's key dragged up sets its value: %s" % changed)
    ed.undo()
    ed.check(ed.text() == before_level, "Ctrl+Z: the value as it was, one step")
    # Two effects taken off the schedule: Insert there asks which of them.
    ed.click(ed.x(37.0), ed.lane_y("schedule", 20))
    ed.click(ed.x(43.0), ed.lane_y("schedule", 20), SHIFT)
    ed.key("Delete", "Delete", 46)
    if ed.box():
        ed.key("Enter", "Enter", 13, text="\r")
    ed.go_to(37.0)
    ed.key("Insert", "Insert", 45)
    asked = ed.box()
    ed.check("Insert which effect at 37.000 s?" in asked and "efekt_05 \u00b7 white wall flash" in asked and
             "efekt_06 \u00b7 fence and pylons" in asked and
             ed.choose("efekt_06") and line_of(ed.text(), "schedule efekt_06") == "schedule efekt_06 37",
             "Insert on the schedule offers the effects not scheduled: '%s'" % asked)


SIZES = ((1024, 700), (1280, 720), (1366, 657), (1920, 1080), (2560, 1440))

LAYOUT_JS = """(function () {
  var box = function (id) { var r = document.getElementById(id).getBoundingClientRect();
                            return [r.left, r.top, r.right, r.bottom]; };
  var clock = document.getElementById('edit-clock');
  return {w: innerWidth, h: innerHeight, canvas: box('canvas'), timeline: box('timeline'),
          left: box('edit-left'), right: box('edit-right'), lanes: editor.lanesBottom(),
          status: editor.statusLines().length, clockCut: clock.scrollWidth > clock.clientWidth,
          scrolls: [getComputedStyle(document.getElementById('edit-left')).overflowY,
                    getComputedStyle(document.getElementById('edit-right')).overflowY]};
})()"""


def layouts(ed, shots):
    """The editor at each window size: everything in the window, nothing cut."""
    for w, h in SIZES:
        ed.dt.send("Emulation.setDeviceMetricsOverride", {"width": w, "height": h, "deviceScaleFactor": 1,
                                                          "mobile": False})
        ed.dt.next_frames(4)
        got = ed.js(LAYOUT_JS)
        inside = all(b[0] >= 0 and b[1] >= 0 and b[2] <= w + 0.5 and b[3] <= h + 0.5
                     for b in (got["canvas"], got["timeline"], got["left"], got["right"]))
        cw, ch = got["canvas"][2] - got["canvas"][0], got["canvas"][3] - got["canvas"][1]
        ed.check(got["w"] == w and inside and got["lanes"] <= h and got["status"] <= 2 and not got["clockCut"] and
                 abs(cw * 3 - ch * 4) <= 4 and got["scrolls"] == ["auto", "auto"] and (w < 1900 or cw > 640),
                 "%d x %d: every lane and the status line in the window (lanes end at %.0f), picture %.0f x %.0f, "
                 "panels in the window and scrolling, clock not cut: %s" % (w, h, got["lanes"], cw, ch, got))
        # The whole show in view: every sync event named, by its number at least.
        ed.key("f", "KeyF", 70, text="f")
        labels = ed.js("editor.syncLabels()")
        count = ed.js("editor.state.tables.sync.filter(function (e) { return e.time < editor.state.end; }).length")
        named = set(int(label.split(" ")[0]) for label in labels) & set(range(count))
        ed.check(named == set(range(count)), "%d x %d, the whole show: every sync event named (%s missing)"
                 % (w, h, sorted(set(range(count)) - named)))
        if shots:
            ed.dt.screenshot(os.path.join(shots, "editor-%dx%d.png" % (w, h)))
    ed.dt.send("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 800, "deviceScaleFactor": 1,
                                                      "mobile": False})
    ed.dt.next_frames(4)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", required=True)
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--shots", help="keep a screenshot at each window size here")
    o = ap.parse_args()
    if o.shots:
        os.makedirs(o.shots, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, NAME)
        with open(path, "w") as f:
            f.write("# placeholder\n")
        server = edit_server.serve(os.path.abspath(o.web_dir), path, 0, quiet=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        dt = DevTools(o.chromium, os.path.join(tmp, "profile"), timeout=900)
        ed = Author(dt, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        ed.path = path
        try:
            if not ed.check(ed.open("edit=1&seed=%d" % SEED), "the editor starts"):
                print("\n".join(dt.console()[-20:]))
                return 1
            builtin = ed.text()
            layouts(ed, o.shots)
            forms_and_keys(ed)
            never_lose_work(ed, builtin)
        finally:
            dt.close()
            server.shutdown()
        return summary(ed)


if __name__ == "__main__":
    sys.exit(main())
