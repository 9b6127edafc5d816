// The editor's input (editor.js puts the editor together): the mouse on the
// timeline (drags that move, select, scrub and loop; the wheel's zoom and
// pan; a double-click's form) and the keys, all in one table that the key
// handler reads and the Keys panel and '?' list. Files dropped on the page
// are opened.
var EditorInput = (function () {
  'use strict';

  // scrub: the music heard while the playhead is dragged (editor_scrub.js).
  function create(E, scrub) {
    var ed = E.state, view = E.timeline, panel = E.panel, tl = view.canvas;

    function onDown(e) {
      if (e.button !== 0 || ed.confirm) return;  // a question open: it is answered first
      var p = view.pointer(e), lane = view.laneAt(p.y);
      panel.closeForm();
      if (lane === 'ruler' || lane === 'wave') {
        if (e.shiftKey) ed.drag = { loop: true, from: E.frameAt(view.t(p.x)) };
        else { ed.drag = { scrub: true, x: p.x }; E.seek(view.t(p.x)); }
        return;
      }
      var h = view.hit(p.x, p.y);
      if (!h) {
        if (!e.shiftKey) ed.selection = {};
        ed.drag = { marquee: true, x0: p.x, y0: p.y, x1: p.x, y1: p.y, add: e.shiftKey };
        E.inspect();
        return;
      }
      var key = h.lane + ':' + h.index;
      ed.lane = h.lane;
      if (e.shiftKey) {
        if (ed.selection[key]) { delete ed.selection[key]; E.inspect(); return; }
        ed.selection[key] = true;
      } else if (!ed.selection[key]) {
        ed.selection = {};
        ed.selection[key] = true;
      }
      E.inspect();
      ed.drag = { lane: h.lane, index: h.index, orig: E.timeOf(h.lane, h.index), x0: p.x, y0: p.y, moved: false,
                  // A cue's key taken by itself (not its column) may go up and down: its value.
                  onKey: h.lane === 2 && Math.abs(p.y - view.veilY(E.items(2)[h.index].value)) <= 7 };
      E.group(true);
    }

    function onMove(e) {
      var d = ed.drag;
      if (!d) return;
      var p = view.pointer(e);
      if (d.scrub) {
        E.seek(view.t(p.x));
        // Heard too, paused (playing, the music itself follows), and only while the pointer moves.
        if (!ed.playing && p.x !== d.x) scrub.grain(E.frameAt(Math.max(0, Math.min(view.t(p.x), ed.end - 1 / E.FPS))));
        d.x = p.x;
      } else if (d.loop) {
        var to = E.frameAt(view.t(p.x));
        ed.loop = Math.abs(to - d.from) * ed.pps >= 3 ? { from: Math.min(d.from, to), to: Math.max(d.from, to) } : null;
      } else if (d.marquee) {
        d.x1 = p.x;
        d.y1 = p.y;
      } else if (d.level || (!d.moved && d.onKey && Math.abs(p.y - d.y0) >= 4 && Math.abs(p.y - d.y0) > Math.abs(p.x - d.x0))) {
        d.level = true;
        E.setLevel(d.index, view.levelAt(p.y), e.altKey || !ed.snap);
      } else if (d.moved || Math.abs(p.x - d.x0) >= 1) {
        d.moved = true;
        E.move(d.orig + (p.x - d.x0) / ed.pps, e.altKey || !ed.snap);
      }
    }

    function onUp(e) {
      var d = ed.drag;
      if (!d) return;
      ed.drag = null;
      if (d.marquee) {
        var x0 = Math.min(d.x0, d.x1), x1 = Math.max(d.x0, d.x1), y0 = Math.min(d.y0, d.y1), y1 = Math.max(d.y0, d.y1);
        E.LANES.forEach(function (name, lane) {
          var l = view.LANE[name];
          if (y1 < l.y || y0 >= l.y + l.h) return;
          E.items(lane).forEach(function (it, i) {
            var px = view.x(E.timeOf(lane, i));
            if (px >= x0 && px <= x1) { ed.selection[lane + ':' + i] = true; ed.lane = lane; }
          });
        });
        E.inspect();
      } else if (!d.scrub && !d.loop) {
        E.group(false);
      }
      e.preventDefault();
    }

    function onWheel(e) {
      e.preventDefault();
      var p = view.pointer(e), delta = e.deltaMode === 1 ? 30 : 1;
      if (e.ctrlKey) view.zoomAbout(p.x, Math.exp(-e.deltaY * delta * 0.002));
      else view.pan((e.deltaX || e.deltaY) * delta / ed.pps);
    }

    function timeKey(e) {
      if (e.key === 'Escape') view.canvas.focus();
      if (e.key !== 'Enter') return;
      e.preventDefault();
      var v = E.decimal(panel.timeInput.value, 'go to');
      if (v.problem) E.say(v.problem); else { E.seek(v.value); E.say(''); }
      view.canvas.focus();
    }

    // A field that takes keys itself (a button or a check box does not: keys stay the editor's).
    function typing(e) {
      var el = e.target;
      return /^(SELECT|TEXTAREA)$/.test(el.tagName) || (el.tagName === 'INPUT' && el.type !== 'checkbox');
    }

    // The editor's keys: what the key handler reads and what the Keys panel and '?' show, one
    // table. keys: e.key in lower case; ctrl: with Ctrl (or Cmd); shift: only with (true) or
    // without (false) Shift, either when not given.
    var KEYS = [
      { keys: ['s'], ctrl: true, shown: 'Ctrl+S', what: 'save (to the editor\'s server, else a download)',
        act: function () { E.save(); } },
      { keys: ['o'], ctrl: true, shown: 'Ctrl+O', what: 'open a file',
        act: function () { panel.chooseFile(); } },
      { keys: ['z'], ctrl: true, shift: false, shown: 'Ctrl+Z', what: 'undo', act: function () { E.undo(); } },
      { keys: ['z'], ctrl: true, shift: true, shown: 'Ctrl+Shift+Z', what: 'redo', act: function () { E.redo(); } },
      { keys: ['y'], ctrl: true, shown: 'Ctrl+Y', what: 'redo', act: function () { E.redo(); } },
      { keys: [' '], shown: 'Space', what: 'play / pause', act: function () { E.play(!ed.playing); } },
      { keys: ['arrowleft'], shift: false, shown: '\u2190', what: 'a frame back',
        act: function () { E.seek((E.frameIndex() - 1) / E.FPS); } },
      { keys: ['arrowright'], shift: false, shown: '\u2192', what: 'a frame on',
        act: function () { E.seek((E.frameIndex() + 1) / E.FPS); } },
      { keys: ['arrowleft'], shift: true, shown: 'Shift+\u2190', what: 'a second back',
        act: function () { E.seek(ed.frame - 1); } },
      { keys: ['arrowright'], shift: true, shown: 'Shift+\u2192', what: 'a second on',
        act: function () { E.seek(ed.frame + 1); } },
      { keys: ['home'], shown: 'Home', what: 'the start', act: function () { E.seek(0); } },
      { keys: ['end'], shown: 'End', what: 'the end', act: function () { E.seek(ed.end); } },
      { keys: ['t', 'g'], shown: 'T G', what: 'type a time', act: function () { panel.timeInput.focus(); panel.timeInput.select(); } },
      { keys: ['l'], shown: 'L', what: 'loop the effect\'s window', act: function () { E.toggleLoop(); } },
      { keys: ['insert', 'i'], shown: 'Insert I', what: 'add at the playhead', act: function () { E.insertAtPlayhead(); } },
      { keys: ['delete', 'backspace'], shown: 'Delete Backspace', what: 'remove the selection',
        act: function () { E.removeSelection(); } },
      { keys: ['f'], shown: 'F', what: 'the whole show', act: function () { view.fitWhole(); } },
      { keys: ['escape'], shown: 'Escape', what: 'clear the selection and the message',
        act: function () { E.say(''); ed.selection = {}; E.inspect(); } },
      { keys: ['?'], shown: '?', what: 'every key', act: function () { showKeys(); } }
    ];
    var MOUSE = [
      ['drag', 'move (Alt: free)'], ['Shift+click, drag', 'select more'], ['double-click', 'edit an item'],
      ['drag a cue\'s key up, down', 'its value (Alt: in hundredths)'], ['drag ruler', 'scrub (heard, paused)'], ['Shift+drag ruler', 'loop range'], ['Ctrl+wheel', 'zoom'], ['wheel', 'pan']
    ];

    function keyOf(e) {
      var ctrl = e.ctrlKey || e.metaKey, k = (e.key || '').toLowerCase();
      for (var i = 0; i < KEYS.length; ++i) {
        var r = KEYS[i];
        if (r.keys.indexOf(k) >= 0 && !!r.ctrl === ctrl && (r.shift === undefined || r.shift === e.shiftKey)) return r;
      }
      return null;
    }

    function keyRows() {
      return KEYS.map(function (r) { return [r.shown, r.what]; }).concat(MOUSE);
    }

    function showKeys() {
      var width = Math.max.apply(null, keyRows().map(function (r) { return r[0].length; }));
      E.ask('Keys and the mouse\n\n' + keyRows().map(function (r) {
        return '  ' + r[0] + new Array(width - r[0].length + 3).join(' ') + r[1];
      }).join('\n'), [['close', function () { }]]);
    }

    // Every key is the editor's (the show's own keys would seek by seconds and
    // end it): none goes further, and a field's Enter and Escape are handled here.
    function onKey(e) {
      e.stopPropagation();
      var row = keyOf(e);
      // Ctrl+S saves from anywhere, a text field too (never the browser's "save page").
      if (row && row.keys[0] === 's') {
        e.preventDefault();
        if (!ed.confirm) row.act();
        return;
      }
      if (typing(e)) {
        if (e.target === panel.timeInput) timeKey(e);
        else if (panel.form.contains(e.target) && panel.form.onEditorKey) panel.form.onEditorKey(e);
        return;
      }
      if (ed.confirm) {
        if (e.key === 'Enter') panel.closeConfirm(0);
        else if (e.key === 'Escape' && !ed.confirm.must) panel.closeConfirm(ed.confirm.choices.length - 1);
        e.preventDefault();
        return;
      }
      if (!row) return;
      e.preventDefault();
      row.act();
    }

    tl.addEventListener('mousedown', onDown);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    tl.addEventListener('dblclick', function (e) {
      var p = view.pointer(e), h = ed.confirm ? null : view.hit(p.x, p.y);
      if (h) panel.editForm(h);
    });
    tl.addEventListener('wheel', onWheel, { passive: false });
    // The item under the pointer, named in the browser's hint (a cue's label, which the lane has no room for).
    tl.addEventListener('mousemove', function (e) {
      if (ed.drag) return;
      var p = view.pointer(e), h = view.hit(p.x, p.y), hint = h ? E.describe(h.lane, h.index) : '';
      if (tl.title !== hint) tl.title = hint;
    });
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', function (e) { e.stopPropagation(); }, true);
    document.addEventListener('dragover', function (e) { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      var dropped = e.dataTransfer.files[0];
      if (dropped) dropped.arrayBuffer().then(function (bytes) { E.open(dropped.name, bytes); });
    });
    panel.listKeys(keyRows());
    E.keyRows = keyRows;
  }

  return { create: create };
})();
