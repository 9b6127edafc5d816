// The editor's model (editor.js puts the editor together): the show's three
// tables as the page's wasm holds them (shell/editor_web.cpp), the selection,
// the edits with their undo and redo, the file worked on (editor_file.js:
// the server's file and its version) and the show's transport. Every edit
// goes to the wasm and is judged by the script reader; its answer comes back
// here. The other parts reach the model through E, the editor they share.
var EditorModel = (function () {
  'use strict';
  var FPS;  // the show's frame grid, frames a second: from its tables (refresh)
  var SNAP_PX = 8;  // beats and other lanes' items catch a dragged time this close
  var LANES = ['schedule', 'sync', 'cue'];  // table numbers of the wasm side
  var KIND = {};  // the cue kinds' names by number: from the show's tables (refresh)

  // show: the page's services (editor.js lists them).
  function create(E, show) {
    var ed = {
      tables: null, veil: [], bpm: 0, t0: -1, pps: 14, selection: {}, lane: 1,
      playing: false, time: 0, frame: 0, end: 90, loop: null, peaks: null, peakRate: 100,
      drag: null, snap: true, confirm: null, message: ''
    };
    var effects = [];  // the show's effects in their order: {name, shows} (web_edit_effects)
    var file = null;  // the file worked on: its origin, version, saves and unsaved edits (editor_file.js)

    function str(name, types, args) { return show.call(name, 'string', types || [], args || []); }

    // ---- the tables and the edits ----

    function refresh() {
      ed.tables = JSON.parse(str('web_edit_tables'));
      FPS = E.FPS = ed.tables.frame_rate;
      ed.tables.cue_kinds.forEach(function (k) { KIND[k.kind] = k.name; });
      ed.veil = JSON.parse(str('web_edit_veil'));
      ed.end = ed.tables.end;
      for (var key in ed.selection) {
        var p = key.split(':');
        if (+p[1] >= items(+p[0]).length) delete ed.selection[key];
      }
      E.inspect();
      if (file) file.update();
    }

    // An effect as the editor names it: its script name, then what it shows.
    function effectTitle(name) {
      for (var i = 0; i < effects.length; ++i) if (effects[i].name === name) return name + ' \u00b7 ' + effects[i].shows;
      return name;
    }

    function items(lane) {
      return lane === 0 ? ed.tables.schedule : lane === 1 ? ed.tables.sync : ed.tables.cues;
    }
    function timeOf(lane, i) { var it = items(lane)[i]; return lane === 0 ? it.start : it.time; }
    function selectionList() { return Object.keys(ed.selection).join(' '); }
    function selected(lane, i) { return ed.selection[lane + ':' + i]; }

    // One item as the panel and the pointer's hint show it.
    function describe(lane, i) {
      var it = items(lane)[i];
      if (!it) return '';
      if (lane === 0) return 'schedule ' + i + '  ' + effectTitle(it.effect) + '  ' + it.start;
      if (lane === 1) return 'sync ' + i + '  ' + it.time + ' "' + it.label + '"';
      return 'cue ' + i + '  ' + it.time + ' ' + it.value + ' ' + it.speed + ' ' + KIND[it.kind] + ' "' + it.label + '"';
    }

    // A number as typed in a field, read as the script file's reader reads one: decimal text only
    // (no 0x10, no inf): {value} or {problem}.
    function decimal(text, what) {
      var v = text.trim();
      if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(v)) {
        return { problem: what + ': \'' + text + '\' is not ' +
                 (/^[+-]?(inf(inity)?|nan)$/i.test(v) ? 'a finite number' : 'a decimal number') };
      }
      if (!isFinite(Number(v))) return { problem: what + ': \'' + text + '\' is not a finite number' };
      return { value: Number(v) };
    }

    // An edit's answer: empty when taken.
    function took(problem) {
      if (problem) E.say(problem); else E.say('');
      refresh();
      return !problem;
    }

    function move(to, free) {
      var d = ed.drag;
      return took(str('web_edit_move', ['string', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
                      [selectionList(), d.lane, d.index, to, free ? 0 : 1, ed.bpm, SNAP_PX / ed.pps, ed.frame]));
    }

    // A cue's value dragged: in tenths (freely, hundredths), its speed and kind kept.
    function setLevel(index, level, free) {
      var c = items(2)[index], step = free ? 100 : 10, v = Math.round(level * step) / step;
      if (v !== c.value) took(str('web_edit_set_cue', ['number', 'number', 'number', 'number'], [index, v, c.speed, c.kind]));
    }

    // A form's fields as one edit: its answer (empty when taken).
    function setItem(item, f) {
      return took(str('web_edit_set_item', ['number', 'number', 'number', 'string', 'string', 'number', 'number', 'number'],
                      [item.lane, item.index, f.time, f.label, f.effect, f.value, f.speed, f.kind]));
    }

    function group(on) { show.call('web_edit_group', null, ['number'], [on ? 1 : 0]); }
    function undo() { if (show.call('web_edit_undo', 'number')) { E.say(''); refresh(); } }
    function redo() { if (show.call('web_edit_redo', 'number')) { E.say(''); refresh(); } }

    function describeShifts(answer) {
      var lines = answer.shifts.map(function (s) {
        var to = s.to >= ed.end ? 'never' : s.to.toFixed(3) + ' s';
        return '  sync ' + s.index + ' ' + effectTitle(s.effect) + ': ' + s.what + '  ' + s.from.toFixed(3) + ' s \u2192 ' + to;
      });
      return lines.join('\n');
    }

    // Insert and Delete: the reactions they shift are shown first, Enter makes the edit.
    function confirmOrDo(answer, title, doIt) {
      if (answer.error) { E.say(answer.error); return; }
      if (!answer.shifts.length) { doIt(); return; }
      E.ask(title + ' moves these reactions of the effects (they follow sync events by index):\n' +
            describeShifts(answer), [['do it', doIt], ['leave it', function () { }]]);
    }

    function insertAtPlayhead() {
      var lane = ed.lane, t = ed.frame;
      var answer = JSON.parse(str('web_edit_insert_shifts', ['number', 'number'], [lane, t]));
      var insert = function (effect) {
        var problem = str('web_edit_insert', ['number', 'number', 'string'], [lane, t, effect]);
        if (!problem) ed.selection = {};
        took(problem);
      };
      // On the schedule: which of the effects not yet scheduled.
      var free = effects.map(function (e) { return e.name; }).filter(function (name) {
        return !ed.tables.schedule.some(function (e) { return e.effect === name; });
      });
      if (lane === 0 && !answer.error && free.length > 1) {
        E.ask('Insert which effect at ' + t.toFixed(3) + ' s?', free.map(function (name) {
          return [effectTitle(name), function () { insert(name); }];
        }).concat([['leave it', function () { }]]));
        return;
      }
      confirmOrDo(answer, 'Inserting a ' + LANES[lane] + ' entry at ' + t.toFixed(3) + ' s', function () { insert(''); });
    }

    function removeSelection() {
      var list = selectionList();
      if (!list) return;
      var answer = JSON.parse(str('web_edit_remove_shifts', ['string'], [list]));
      confirmOrDo(answer, 'Removing ' + list.split(' ').length + ' item(s)', function () {
        var problem = str('web_edit_remove', ['string'], [list]);
        if (!problem) ed.selection = {};
        took(problem);
      });
    }

    // ---- the file ----

    // Ctrl+S: to the editor's server when the file came from it (tools/edit.sh
    // writes that one file), else a download.
    function save() { file.save(); }

    // A file's tables in use when the reader takes them: its problem, else ''.
    function openTables(name, bytes) {
      var problem = str('web_edit_open', ['string'], [show.scriptFile(name, bytes)]);
      if (!problem) ed.selection = {};
      took(problem);
      return problem;
    }

    // A file opened or dropped: saved by download from then on.
    function open(name, bytes) { file.open(name, bytes); }

    function text() { return str('web_edit_text'); }

    // The tables of the show's start, the data pack's tempo and the effects' names; then the file
    // (the one at `url`, else the built-in tables): a promise, settled once it is in.
    function load(url) {
      ed.bpm = show.call('web_edit_tempo', 'number');
      effects = JSON.parse(str('web_edit_effects'));
      refresh();
      file = EditorFile.create({
        text: text,
        name: function () { return ed.tables.name; },
        open: openTables, say: E.say, ask: E.ask, changed: function () { }
      });
      if (!url) { file.builtIn(); return Promise.resolve(); }
      return file.fetchFrom(url);
    }

    // ---- the show's transport ----

    function seek(t) {
      t = Math.max(0, Math.min(t, ed.end - 1 / FPS));
      show.call('web_edit_seek', null, ['number'], [t]);
    }
    function frameIndex() { return Math.round(ed.frame * FPS); }
    // The frame a time lands on, as a scrub does: the first at or after it.
    function frameAt(time) { return Math.max(0, Math.ceil(time * FPS - 1e-6) / FPS); }
    function play(on) {
      if (on) show.sound.resume();
      show.call('web_edit_play', null, ['number'], [on ? 1 : 0]);
    }
    function entryAt(t) {
      var s = ed.tables.schedule, i = -1;
      for (var k = 0; k + 1 < s.length && s[k].effect !== 'none'; ++k) if (t >= s[k].start) i = k;
      return i;
    }
    function toggleLoop() {
      if (ed.loop) { ed.loop = null; return; }
      var i = entryAt(ed.frame);
      if (i >= 0) ed.loop = { from: ed.tables.schedule[i].start, to: ed.tables.schedule[i + 1].start };
    }

    // The show's state each display frame: the playhead, playing or not, the loop kept.
    function follow() {
      var st = show.rehearsal();
      if (st.time === undefined) return;
      ed.time = st.time;
      ed.frame = st.frame;
      ed.playing = !st.paused;
      if (ed.playing && ed.loop && st.time >= ed.loop.to) seek(ed.loop.from);
    }

    // ---- the waveform: peaks of the page's own decode, once ----

    function takePeaks() {
      var buffer = ed.peaks ? null : show.sound.music();
      if (!buffer) return;
      var step = Math.floor(buffer.sampleRate / ed.peakRate), n = Math.ceil(buffer.length / step);
      var peaks = new Float32Array(n);
      for (var c = 0; c < buffer.numberOfChannels; ++c) {
        var data = buffer.getChannelData(c);
        for (var i = 0; i < n; ++i) {
          var m = peaks[i];
          for (var j = i * step, end = Math.min(data.length, j + step); j < end; j += 4) {
            var v = data[j] < 0 ? -data[j] : data[j];
            if (v > m) m = v;
          }
          peaks[i] = m;
        }
      }
      ed.peaks = peaks;
    }

    E.state = ed;
    E.LANES = LANES;
    E.KIND = KIND;
    E.str = str;
    E.text = text;
    E.file = function () { return file; };
    E.effects = function () { return effects; };
    [refresh, effectTitle, items, timeOf, selected, describe, decimal, took, move, setLevel, setItem, group, undo, redo,
     insertAtPlayhead, removeSelection, save, openTables, open, load, seek, frameIndex, frameAt, play, toggleLoop,
     follow, takePeaks].forEach(function (f) { E[f.name] = f; });
  }

  return { create: create };
})();
