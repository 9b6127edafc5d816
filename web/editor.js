// The show's editor (index.html?edit=1): a timeline of the show's three
// tables below its canvas. The tables live in the page's wasm
// (shell/editor_web.cpp): every edit goes there and is judged by the script
// reader; an edit it takes puts the show at the playhead under the new
// tables (the show rehearses, paused, at the playhead), one it refuses is
// shown with its problem and changes nothing. The file worked on (where it
// came from, its version, saving, unsaved edits) is editor_file.js's.
var ShowEditor = (function () {
  'use strict';
  var FPS = 60;
  var GUTTER = 96;  // lane names
  var SNAP_PX = 8;  // beats and other lanes' items catch a dragged time this close
  var LANE = {
    ruler: { y: 0, h: 26, name: 'time' },
    wave: { y: 26, h: 46, name: 'music' },
    schedule: { y: 72, h: 40, name: 'schedule' },
    sync: { y: 112, h: 70, name: 'sync' },
    cue: { y: 182, h: 100, name: 'cues / veil' }
  };
  var LANES = ['schedule', 'sync', 'cue'];  // table numbers of the wasm side
  var KIND = { '-1': 'fall', '0': 'hold', '1': 'rise', '2': 'flash', '3': 'lay out' };
  var KIND_MARK = { '-1': '\u2198', '0': '\u2192', '1': '\u2197', '2': '\u2739', '3': '\u25a6' };

  var ed = {
    tables: null, veil: [], bpm: 0, t0: -1, pps: 14, selection: {}, lane: 1,
    playing: false, time: 0, frame: 0, end: 90, loop: null, peaks: null, peakRate: 100,
    drag: null, snap: true, confirm: null, message: ''
  };
  var tl, g, left, right, messageBox, confirmBox, clock, timeInput, inspector, form, snapBox, playhead, playheadTime;
  var syncLabels = [];  // the sync lane's labels as last drawn
  var scheduleLabels = [];  // the schedule lane's, likewise
  var effects = [];  // the show's effects in their order: {name, shows} (web_edit_effects)
  var file = null;  // the file worked on: its origin, version, saves and unsaved edits (editor_file.js)
  var scrub = null;  // the music heard while the playhead is dragged (editor_scrub.js)
  var drawn = {};  // what the timeline's picture was drawn from (viewKey, the tables, the veil)
  var readout = null, clockReadout = null, labelReadout = null;  // what the time readouts show (tick)

  function str(name, types, args) { return Module.ccall(name, 'string', types || [], args || []); }

  // ---- the tables and the edits ----

  function refresh() {
    ed.tables = JSON.parse(str('web_edit_tables'));
    ed.veil = JSON.parse(str('web_edit_veil'));
    ed.end = ed.tables.end;
    for (var key in ed.selection) {
      var p = key.split(':');
      if (+p[1] >= items(+p[0]).length) delete ed.selection[key];
    }
    inspect();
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

  function say(text) {
    ed.message = text || '';
    messageBox.textContent = ed.message;
    messageBox.style.display = ed.message ? 'block' : 'none';
    if (text) console.log('edit refused: ' + text);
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
    if (problem) say(problem); else say('');
    refresh();
    return !problem;
  }

  function move(to, free) {
    var d = ed.drag;
    return took(str('web_edit_move', ['string', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
                    [selectionList(), d.lane, d.index, to, free ? 0 : 1, ed.bpm, SNAP_PX / ed.pps, ed.frame]));
  }

  function undo() { if (Module.ccall('web_edit_undo', 'number')) { say(''); refresh(); } }
  function redo() { if (Module.ccall('web_edit_redo', 'number')) { say(''); refresh(); } }

  function describeShifts(answer) {
    var lines = answer.shifts.map(function (s) {
      var to = s.to >= ed.end ? 'never' : s.to.toFixed(3) + ' s';
      return '  sync ' + s.index + ' ' + effectTitle(s.effect) + ': ' + s.what + '  ' + s.from.toFixed(3) + ' s \u2192 ' + to;
    });
    return lines.join('\n');
  }

  // A question in a box with its choices as buttons: Enter takes the first, Escape the last
  // (unless one must be made). Keys go nowhere else while it is open.
  function ask(text, choices, must) {
    ed.confirm = { choices: choices, must: !!must };
    confirmBox.textContent = text + '\n\n';
    choices.forEach(function (c, k) {
      var b = document.createElement('button');
      b.textContent = c[0] + (k === 0 ? ' (Enter)' : k === choices.length - 1 && !must ? ' (Esc)' : '');
      b.onclick = function () { closeConfirm(k); };
      confirmBox.appendChild(b);
    });
    confirmBox.style.display = 'block';
  }

  function closeConfirm(choice) {
    var c = ed.confirm;
    ed.confirm = null;
    confirmBox.style.display = 'none';
    tl.focus();
    if (c && c.choices[choice]) c.choices[choice][1]();
  }

  // Insert and Delete: the reactions they shift are shown first, Enter makes the edit.
  function confirmOrDo(answer, title, doIt) {
    if (answer.error) { say(answer.error); return; }
    if (!answer.shifts.length) { doIt(); return; }
    ask(title + ' moves these reactions of the effects (they follow sync events by index):\n' +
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
      ask('Insert which effect at ' + t.toFixed(3) + ' s?', free.map(function (name) {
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

  // Ctrl+S: to the editor's server when the file came from it (tools/edit.sh
  // writes that one file), else a download.
  function save() { file.save(); }

  // A file's tables in use when the reader takes them: its problem, else ''.
  function openTables(name, bytes) {
    var problem = str('web_edit_open', ['string'], [scriptFile(name, bytes)]);
    if (!problem) ed.selection = {};
    took(problem);
    return problem;
  }

  // A file opened or dropped: saved by download from then on.
  function open(name, bytes) { file.open(name, bytes); }

  // ---- the show's transport ----

  function seek(t) {
    t = Math.max(0, Math.min(t, ed.end - 1 / FPS));
    Module.ccall('web_edit_seek', null, ['number'], [t]);
  }
  function frameIndex() { return Math.round(ed.frame * FPS); }
  // The frame a time lands on, as a scrub does: the first at or after it.
  function frameAt(time) { return Math.max(0, Math.ceil(time * FPS - 1e-6) / FPS); }
  function play(on) {
    if (on && Module.audioContext && Module.audioContext.state !== 'running') Module.audioContext.resume();
    Module.ccall('web_edit_play', null, ['number'], [on ? 1 : 0]);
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

  // ---- the view ----

  function x(t) { return GUTTER + (t - ed.t0) * ed.pps; }
  function t(px) { return ed.t0 + (px - GUTTER) / ed.pps; }
  function fitWhole() {
    ed.pps = (tl.width - GUTTER - 16) / (ed.end + 2);
    ed.t0 = -1;
  }
  function zoomAbout(px, factor) {
    var at = t(px);
    ed.pps = Math.max(2, Math.min(4000, ed.pps * factor));
    ed.t0 = at - (px - GUTTER) / ed.pps;
  }
  function pan(seconds) { ed.t0 = Math.max(-5, Math.min(ed.end + 5 - (tl.width - GUTTER) / ed.pps, ed.t0 + seconds)); }

  function laneAt(y) {
    for (var name in LANE) if (y >= LANE[name].y && y < LANE[name].y + LANE[name].h) return name;
    return null;
  }

  // The item under the pointer: a schedule entry's span (its start within
  // 6 px counts for the entry it opens), a sync marker or a cue key within 6 px.
  function hit(px, py) {
    var name = laneAt(py), lane = LANES.indexOf(name);
    if (lane < 0) return null;
    var list = items(lane), best = null, dist = 7;
    for (var i = 0; i < list.length; ++i) {
      var d = Math.abs(x(timeOf(lane, i)) - px);
      if (d < dist) { dist = d; best = i; }
    }
    if (best === null && lane === 0) {
      var tt = t(px);
      for (var k = 0; k + 1 < list.length; ++k)
        if (list[k].effect !== 'none' && tt >= list[k].start && tt < list[k + 1].start) best = k;
    }
    return best === null ? null : { lane: lane, index: best };
  }

  // ---- drawing ----

  var COLOURS = ['#4f7cac', '#6a9a5b', '#b0803a', '#8a5fa8', '#5f6b78', '#4d96a0', '#b36a4a', '#7a8f3f',
                 '#6b74b8', '#a0586f', '#b8a040'];

  function veilY(level) {
    var l = LANE.cue, f = level <= 1 ? 0.7 * level : 0.7 + 0.3 * (level - 1) / 9;
    return l.y + l.h - 8 - f * (l.h - 22);
  }
  // The level at height y of the cue lane (veilY's inverse), from 0 to 10.
  function levelAt(y) {
    var l = LANE.cue, f = (l.y + l.h - 8 - y) / (l.h - 22);
    return Math.max(0, Math.min(10, f <= 0.7 ? f / 0.7 : 1 + (f - 0.7) / 0.3 * 9));
  }
  // A cue's value dragged: in tenths (freely, hundredths), its speed and kind kept.
  function setLevel(index, level, free) {
    var c = items(2)[index], step = free ? 100 : 10, v = Math.round(level * step) / step;
    if (v !== c.value) took(str('web_edit_set_cue', ['number', 'number', 'number', 'number'], [index, v, c.speed, c.kind]));
  }

  function niceStep(minSeconds) {
    var steps = [1 / 60, 0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30];
    for (var i = 0; i < steps.length; ++i) if (steps[i] >= minSeconds) return steps[i];
    return 60;
  }

  function draw() {
    var W = tl.width, H = tl.height;
    g.fillStyle = '#0b0c0f';
    g.fillRect(0, 0, W, H);
    var tFrom = Math.max(0, t(GUTTER)), tTo = Math.min(ed.end + 1, t(W));
    var bands = ['wave', 'schedule', 'sync', 'cue'];
    bands.forEach(function (name, k) {
      g.fillStyle = k % 2 ? '#11141a' : '#0e1015';
      g.fillRect(0, LANE[name].y, W, LANE[name].h);
    });
    // The loop range, under everything.
    if (ed.loop) {
      g.fillStyle = 'rgba(90, 140, 255, 0.10)';
      g.fillRect(x(ed.loop.from), 0, (ed.loop.to - ed.loop.from) * ed.pps, LANE.cue.y + LANE.cue.h);
    }
    g.save();
    g.beginPath();
    g.rect(GUTTER, 0, W - GUTTER, H);
    g.clip();
    // Beats, faint, where they are far enough apart to see; bar lines (every 4 beats) stronger.
    if (ed.bpm > 0 && 60 / ed.bpm * ed.pps * 4 >= 5) {
      var beat = 60 / ed.bpm, everyBeat = beat * ed.pps >= 5;
      for (var b = Math.ceil(tFrom / beat); b * beat <= tTo; ++b) {
        if (b % 4 && !everyBeat) continue;
        g.fillStyle = b % 4 ? '#1b1f27' : '#2a3140';
        g.fillRect(Math.round(x(b * 60 / ed.bpm)), LANE.wave.y, 1, LANE.cue.y + LANE.cue.h - LANE.wave.y);
      }
    }
    drawRuler(tFrom, tTo);
    drawWave(W);
    drawSchedule(W);
    drawSync();
    drawCues();
    if (ed.drag && ed.drag.marquee) {
      var m = ed.drag;
      g.strokeStyle = '#e0c060';
      g.setLineDash([4, 3]);
      g.strokeRect(Math.min(m.x0, m.x1) + 0.5, Math.min(m.y0, m.y1) + 0.5, Math.abs(m.x1 - m.x0), Math.abs(m.y1 - m.y0));
      g.setLineDash([]);
    }
    g.restore();
    // Lane names.
    g.fillStyle = '#15181e';
    g.fillRect(0, 0, GUTTER - 4, LANE.cue.y + LANE.cue.h);
    g.font = '12px sans-serif';
    g.fillStyle = '#8b93a3';
    for (var name in LANE) g.fillText(LANE[name].name, 8, LANE[name].y + 16);
    drawStatus(W, H);
  }

  function drawRuler(tFrom, tTo) {
    var l = LANE.ruler, major = niceStep(70 / ed.pps), minor = niceStep(8 / ed.pps);
    g.fillStyle = '#15181e';
    g.fillRect(GUTTER, l.y, tl.width, l.h);
    if (ed.loop) {
      g.fillStyle = 'rgba(90, 140, 255, 0.45)';
      g.fillRect(x(ed.loop.from), l.y, (ed.loop.to - ed.loop.from) * ed.pps, 5);
    }
    g.fillStyle = '#5b6270';
    for (var k = Math.ceil(tFrom / minor); k * minor <= tTo; ++k) g.fillRect(Math.round(x(k * minor)), l.y + l.h - 5, 1, 5);
    g.fillStyle = '#c8ccd4';
    g.font = '11px monospace';
    for (var j = Math.ceil(tFrom / major); j * major <= tTo; ++j) {
      var s = j * major, px = Math.round(x(s));
      g.fillRect(px, l.y + l.h - 10, 1, 10);
      var label = major < 1 ? s.toFixed(major < 0.1 ? 3 : 2) : String(Math.round(s));
      if (major < 1 / 30) label += ' (' + Math.round(s * FPS) + ')';
      g.fillText(label, px + 3, l.y + 12);
    }
    // Zoomed in, the bars and beats by number (bar.beat, from 1) under the seconds.
    var beatPx = ed.bpm > 0 ? 60 / ed.bpm * ed.pps : 0;
    if (beatPx * 4 >= 36) {
      var bt = 60 / ed.bpm;
      g.fillStyle = '#7f8aa3';
      g.font = '9px monospace';
      for (var n = Math.ceil(tFrom / bt); n * bt <= tTo; ++n) {
        if (n % 4 && beatPx < 36) continue;
        g.fillText(Math.floor(n / 4) + 1 + (n % 4 ? '.' + (n % 4 + 1) : ''), Math.round(x(n * bt)) + 2, l.y + 21);
      }
    }
  }

  // What the timeline's picture shows, but the playhead: it is drawn again
  // only when this changes (a playing show moves the playhead alone).
  function viewKey() {
    var m = ed.drag && ed.drag.marquee ? [ed.drag.x0, ed.drag.y0, ed.drag.x1, ed.drag.y1] : '';
    return [tl.width, tl.height, ed.t0, ed.pps, ed.end, ed.bpm, ed.playing, ed.snap, !!ed.peaks,
            ed.loop ? ed.loop.from + '-' + ed.loop.to : '', Object.keys(ed.selection).join(' '), m,
            file ? [file.state.dirty, file.state.note, file.state.blocked].join('/') : ''].join('|');
  }

  // The playhead and its time (with the frame) over the timeline: page
  // elements, moved each frame without drawing the timeline again.
  function placePlayhead() {
    var px = Math.round(x(ed.frame)), r = tl.getBoundingClientRect(), shown = px >= GUTTER && px < tl.width;
    playhead.style.display = playheadTime.style.display = shown ? 'block' : 'none';
    if (!shown) return;
    playhead.style.transform = 'translate(' + (r.left + px) + 'px, ' + r.top + 'px)';
    playhead.style.height = (LANE.cue.y + LANE.cue.h) + 'px';
    playheadTime.style.transform = 'translate(' + (r.left + px + 2) + 'px, ' + (r.top + LANE.ruler.y + 13) + 'px)';
    if (readout === labelReadout) return;
    playheadTime.textContent = ed.frame.toFixed(3) + ' s  f' + frameIndex();
    labelReadout = readout;
  }

  function drawWave(W) {
    var l = LANE.wave, mid = l.y + l.h / 2;
    if (!ed.peaks) {
      g.fillStyle = '#5b6270';
      g.font = '11px sans-serif';
      g.fillText('decoding the music\u2026', GUTTER + 8, mid + 4);
      return;
    }
    g.fillStyle = '#3f6f8f';
    for (var px = GUTTER; px < W; ++px) {
      var a = Math.floor(t(px) * ed.peakRate), b = Math.max(a + 1, Math.floor(t(px + 1) * ed.peakRate));
      if (b <= 0 || a >= ed.peaks.length) continue;
      var p = 0;
      for (var k = Math.max(0, a); k < b && k < ed.peaks.length; ++k) p = Math.max(p, ed.peaks[k]);
      var h = Math.max(1, p * (l.h / 2 - 2));
      g.fillRect(px, mid - h, 1, 2 * h);
    }
  }

  function selected(lane, i) { return ed.selection[lane + ':' + i]; }

  function drawSchedule(W) {
    var l = LANE.schedule, s = ed.tables.schedule;
    g.font = '12px sans-serif';
    scheduleLabels = [];
    for (var i = 0; i < s.length; ++i) {
      var x0 = x(s[i].start);
      if (s[i].effect === 'none') {
        g.fillStyle = selected(0, i) ? '#ffd75e' : '#d0d0d0';
        g.fillRect(Math.round(x0), l.y + 2, 2, l.h - 4);
        g.fillText(i + 1 < s.length && s[i + 1].effect === 'none' ? 'end' : '', x0 + 5, l.y + 25);
        continue;
      }
      var x1 = i + 1 < s.length ? x(s[i + 1].start) : W;
      var n = parseInt(s[i].effect.slice(6), 10) - 1;
      g.fillStyle = COLOURS[n % COLOURS.length];
      g.globalAlpha = 0.55;
      g.fillRect(x0, l.y + 4, x1 - x0 - 1, l.h - 8);
      g.globalAlpha = 1;
      g.fillStyle = selected(0, i) ? '#ffd75e' : '#e8e8e8';
      g.fillRect(Math.round(x0), l.y + 2, selected(0, i) ? 3 : 2, l.h - 4);
      g.save();
      g.beginPath();
      g.rect(x0, l.y, Math.max(0, x1 - x0 - 2), l.h);
      g.clip();
      // The effect's name and what it shows on one line where the span has room for both, else
      // what it shows under the name, after the start.
      var title = effectTitle(s[i].effect), shows = title.slice(s[i].effect.length + 3);
      var whole = g.measureText(title).width <= x1 - x0 - 10;
      scheduleLabels.push(title);
      g.fillStyle = '#fff';
      g.fillText(whole ? title : s[i].effect, x0 + 6, l.y + 18);
      g.fillStyle = '#c8ccd4';
      g.font = '10px monospace';
      var start = s[i].start.toFixed(2);
      g.fillText(start, x0 + 6, l.y + 31);
      if (!whole && shows) {
        var after = g.measureText(start).width + 6;
        g.font = '10px sans-serif';
        g.fillText(shows, x0 + 6 + after, l.y + 31);
      }
      g.font = '12px sans-serif';
      g.restore();
    }
  }

  function drawSync() {
    var l = LANE.sync, s = ed.tables.sync;
    g.font = '11px sans-serif';
    var rowEnd = [-1e9, -1e9, -1e9];  // labels take three rows, each after the last one's end
    syncLabels = [];
    for (var i = 0; i < s.length; ++i) {
      var px = Math.round(x(s[i].time)) + 0.5, on = selected(1, i);
      if (px < GUTTER - 50 || px > tl.width + 10) continue;
      g.strokeStyle = on ? '#ffd75e' : '#9fb4d8';
      g.lineWidth = on ? 2 : 1;
      g.beginPath();
      g.moveTo(px, l.y + 2);
      g.lineTo(px, l.y + l.h - 2);
      g.stroke();
      g.fillStyle = on ? '#ffd75e' : '#9fb4d8';
      g.beginPath();
      g.moveTo(px - 4, l.y + 2);
      g.lineTo(px + 4, l.y + 2);
      g.lineTo(px, l.y + 8);
      g.fill();
      // A label goes in the first row free at its marker; with none free, its number alone goes in
      // the row that frees first (the whole label waits for a closer zoom): no event goes unnamed.
      var text = i + ' ' + s[i].label, w = g.measureText(text).width, row = 0;
      while (row < 3 && rowEnd[row] > px) ++row;
      if (row === 3) {
        row = rowEnd.indexOf(Math.min.apply(null, rowEnd));
        text = String(i);
        w = g.measureText(text).width;
      }
      rowEnd[row] = Math.max(rowEnd[row], px + w + 8);
      syncLabels.push(text);
      g.fillStyle = 'rgba(11, 12, 15, 0.75)';
      g.fillRect(px + 2, l.y + 11 + row * 19, w + 4, 15);
      g.fillStyle = on ? '#ffd75e' : '#e2e6ee';
      g.fillText(text, px + 4, l.y + 22 + row * 19);
    }
    g.lineWidth = 1;
  }

  function drawCues() {
    var l = LANE.cue, v = ed.veil;
    // The veil's level, frame by frame.
    g.strokeStyle = '#d9d9d9';
    g.lineWidth = 1.5;
    g.beginPath();
    var first = true;
    for (var px = GUTTER; px < tl.width; ++px) {
      var k = Math.floor(t(px) * FPS);
      if (k < 0 || k >= v.length) continue;
      var y = veilY(v[k]);
      if (first) g.moveTo(px, y); else g.lineTo(px, y);
      first = false;
    }
    g.stroke();
    g.lineWidth = 1;
    g.fillStyle = '#5b6270';
    g.font = '10px monospace';
    g.fillText('10', GUTTER + 2, veilY(10) + 3);
    g.fillText('1', GUTTER + 2, veilY(1) + 3);
    g.fillText('0', GUTTER + 2, veilY(0) + 3);
    var c = ed.tables.cues, rowEnd = -1e9;
    g.font = '11px sans-serif';
    for (var i = 0; i < c.length; ++i) {
      var cx = x(c[i].time), on = selected(2, i);
      if (cx < GUTTER - 60 || cx > tl.width + 10) continue;
      var cy = veilY(c[i].value);
      g.fillStyle = on ? '#ffd75e' : '#f0a050';
      g.beginPath();
      g.moveTo(cx, cy - 6);
      g.lineTo(cx + 6, cy);
      g.lineTo(cx, cy + 6);
      g.lineTo(cx - 6, cy);
      g.fill();
      var text = KIND_MARK[c[i].kind] + ' ' + c[i].value + ' @' + c[i].speed, w = g.measureText(text).width;
      var row = cx < rowEnd ? 1 : 0;
      if (!row) rowEnd = cx + w + 10;
      g.fillStyle = on ? '#ffd75e' : '#f3c894';
      g.fillText(text, cx + 8, l.y + 12 + row * 13);
    }
  }

  // The status line: the file (unsaved or not), the transport, snapping, zoom, undo, and what
  // the file's last save or load said.
  function statusText() {
    var fs = file ? file.state : {};
    var parts = [ed.tables.name + (fs.dirty ? ' \u25cf unsaved' : fs.blocked ? ' \u2716 cannot be edited as it is' : ''),
                 (ed.playing ? 'playing' : 'paused'),
                 'snap ' + (ed.snap ? 'on (frames' + (ed.bpm ? ', beats at ' + ed.bpm + '/min' : '') + ', items, playhead; Alt: free)' : 'off'),
                 'zoom ' + ed.pps.toFixed(1) + ' px/s', 'undo ' + ed.tables.undo + ' / redo ' + ed.tables.redo];
    if (ed.loop) parts.push('loop ' + ed.loop.from.toFixed(3) + '\u2013' + ed.loop.to.toFixed(3) + ' s');
    if (fs.note) parts.push(fs.note);
    return parts;
  }

  // The status line's parts in as many lines as the timeline's width needs.
  function statusLines(W) {
    var lines = [''];
    g.font = '12px sans-serif';
    statusText().forEach(function (part) {
      var last = lines.length - 1, joined = lines[last] ? lines[last] + '   \u00b7   ' + part : part;
      if (lines[last] && g.measureText(joined).width > W - 16) lines.push(part); else lines[last] = joined;
    });
    return lines;
  }

  function drawStatus(W, H) {
    var y = LANE.cue.y + LANE.cue.h;
    g.fillStyle = '#15181e';
    g.fillRect(0, y, W, H - y);
    g.fillStyle = '#8b93a3';
    statusLines(W).forEach(function (line, k) { g.fillText(line, 8, y + 16 + 18 * k); });
  }

  // ---- the panels ----

  // One item as the panel and the pointer's hint show it.
  function describe(lane, i) {
    var it = items(lane)[i];
    if (!it) return '';
    if (lane === 0) return 'schedule ' + i + '  ' + effectTitle(it.effect) + '  ' + it.start;
    if (lane === 1) return 'sync ' + i + '  ' + it.time + ' "' + it.label + '"';
    return 'cue ' + i + '  ' + it.time + ' ' + it.value + ' ' + it.speed + ' ' + KIND[it.kind] + ' "' + it.label + '"';
  }

  function inspect() {
    var keys = Object.keys(ed.selection);
    if (!keys.length) { inspector.textContent = 'nothing selected'; return; }
    inspector.textContent = keys.slice(0, 8).map(function (k) {
      var p = k.split(':');
      return describe(+p[0], +p[1]);
    }).join('\n') + (keys.length > 8 ? '\n\u2026 ' + keys.length + ' items' : '');
  }

  // Double-click: a small form for one item.
  function editForm(item) {
    var it = items(item.lane)[item.index], html = '<h2>' + LANES[item.lane] + ' ' + item.index + '</h2>';
    function field(label, id, value, cls) {
      return '<label>' + label + ' <input type="text" id="' + id + '" class="' + (cls || '') + '"></label>';
    }
    html += field('time', 'f-time', '', 'num');
    if (item.lane === 0) {
      html += '<label>effect <select id="f-effect">';
      effects.forEach(function (e) { html += '<option value="' + e.name + '">' + effectTitle(e.name) + '</option>'; });
      html += '<option>none</option></select></label>';
    } else {
      html += field('label', 'f-label');
    }
    if (item.lane === 2) {
      html += field('value', 'f-value', '', 'num') + field('speed', 'f-speed', '', 'num');
      html += '<label>kind <select id="f-kind">';
      [-1, 1, 2, 3, 0].forEach(function (k) { html += '<option value="' + k + '">' + k + ' ' + KIND[k] + '</option>'; });
      html += '</select></label>';
    }
    html += '<button id="f-apply">apply (Enter)</button> <button id="f-cancel">close (Esc)</button>';
    form.innerHTML = html;
    form.style.display = 'block';
    var $ = function (id) { return document.getElementById(id); };
    $('f-time').value = String(timeOf(item.lane, item.index));
    if ($('f-effect')) $('f-effect').value = it.effect;
    if ($('f-label')) $('f-label').value = it.label;
    if ($('f-value')) { $('f-value').value = String(it.value); $('f-speed').value = String(it.speed); $('f-kind').value = String(it.kind); }
    // The form is one edit: every field read, then all taken together or none.
    var apply = function () {
      var fields = { time: decimal($('f-time').value, 'time') };
      if ($('f-value')) {
        fields.value = decimal($('f-value').value, 'value');
        fields.speed = decimal($('f-speed').value, 'speed');
      }
      for (var name in fields) if (fields[name].problem) { say(fields[name].problem); return; }
      var problem = str('web_edit_set_item', ['number', 'number', 'number', 'string', 'string', 'number', 'number',
                                              'number'],
                        [item.lane, item.index, fields.time.value, $('f-label') ? $('f-label').value : '',
                         $('f-effect') ? $('f-effect').value : '', fields.value ? fields.value.value : 0,
                         fields.speed ? fields.speed.value : 0, $('f-kind') ? Number($('f-kind').value) : 0]);
      if (took(problem)) closeForm();
    };
    $('f-apply').onclick = apply;
    $('f-cancel').onclick = closeForm;
    form.onEditorKey = function (e) {
      if (e.key === 'Enter') { e.preventDefault(); apply(); }
      if (e.key === 'Escape') { e.preventDefault(); closeForm(); }
    };
    ($('f-label') || $('f-time')).focus();
  }
  function closeForm() { form.style.display = 'none'; form.innerHTML = ''; tl.focus(); }

  // ---- input ----

  function pointer(e) {
    var r = tl.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  }

  function onDown(e) {
    if (e.button !== 0 || ed.confirm) return;  // a question open: it is answered first
    var p = pointer(e), lane = laneAt(p.y);
    closeForm();
    if (lane === 'ruler' || lane === 'wave') {
      if (e.shiftKey) ed.drag = { loop: true, from: frameAt(t(p.x)) };
      else { ed.drag = { scrub: true, x: p.x }; seek(t(p.x)); }
      return;
    }
    var h = hit(p.x, p.y);
    if (!h) {
      if (!e.shiftKey) ed.selection = {};
      ed.drag = { marquee: true, x0: p.x, y0: p.y, x1: p.x, y1: p.y, add: e.shiftKey };
      inspect();
      return;
    }
    var key = h.lane + ':' + h.index;
    ed.lane = h.lane;
    if (e.shiftKey) {
      if (ed.selection[key]) { delete ed.selection[key]; inspect(); return; }
      ed.selection[key] = true;
    } else if (!ed.selection[key]) {
      ed.selection = {};
      ed.selection[key] = true;
    }
    inspect();
    ed.drag = { lane: h.lane, index: h.index, orig: timeOf(h.lane, h.index), x0: p.x, y0: p.y, moved: false,
                // A cue's key taken by itself (not its column) may go up and down: its value.
                onKey: h.lane === 2 && Math.abs(p.y - veilY(items(2)[h.index].value)) <= 7 };
    Module.ccall('web_edit_group', null, ['number'], [1]);
  }

  function onMove(e) {
    var d = ed.drag;
    if (!d) return;
    var p = pointer(e);
    if (d.scrub) {
      seek(t(p.x));
      // Heard too, paused (playing, the music itself follows), and only while the pointer moves.
      if (!ed.playing && p.x !== d.x) scrub.grain(frameAt(Math.max(0, Math.min(t(p.x), ed.end - 1 / FPS))));
      d.x = p.x;
    } else if (d.loop) {
      var to = frameAt(t(p.x));
      ed.loop = Math.abs(to - d.from) * ed.pps >= 3 ? { from: Math.min(d.from, to), to: Math.max(d.from, to) } : null;
    } else if (d.marquee) {
      d.x1 = p.x;
      d.y1 = p.y;
    } else if (d.level || (!d.moved && d.onKey && Math.abs(p.y - d.y0) >= 4 && Math.abs(p.y - d.y0) > Math.abs(p.x - d.x0))) {
      d.level = true;
      setLevel(d.index, levelAt(p.y), e.altKey || !ed.snap);
    } else if (d.moved || Math.abs(p.x - d.x0) >= 1) {
      d.moved = true;
      move(d.orig + (p.x - d.x0) / ed.pps, e.altKey || !ed.snap);
    }
  }

  function onUp(e) {
    var d = ed.drag;
    if (!d) return;
    ed.drag = null;
    if (d.marquee) {
      var x0 = Math.min(d.x0, d.x1), x1 = Math.max(d.x0, d.x1), y0 = Math.min(d.y0, d.y1), y1 = Math.max(d.y0, d.y1);
      LANES.forEach(function (name, lane) {
        var l = LANE[name];
        if (y1 < l.y || y0 >= l.y + l.h) return;
        items(lane).forEach(function (it, i) {
          var px = x(timeOf(lane, i));
          if (px >= x0 && px <= x1) { ed.selection[lane + ':' + i] = true; ed.lane = lane; }
        });
      });
      inspect();
    } else if (!d.scrub && !d.loop) {
      Module.ccall('web_edit_group', null, ['number'], [0]);
    }
    e.preventDefault();
  }

  function onWheel(e) {
    e.preventDefault();
    var p = pointer(e), delta = e.deltaMode === 1 ? 30 : 1;
    if (e.ctrlKey) zoomAbout(p.x, Math.exp(-e.deltaY * delta * 0.002));
    else pan((e.deltaX || e.deltaY) * delta / ed.pps);
  }

  function timeKey(e) {
    if (e.key === 'Escape') tl.focus();
    if (e.key !== 'Enter') return;
    e.preventDefault();
    var v = decimal(timeInput.value, 'go to');
    if (v.problem) say(v.problem); else { seek(v.value); say(''); }
    tl.focus();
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
      act: function () { save(); } },
    { keys: ['o'], ctrl: true, shown: 'Ctrl+O', what: 'open a file',
      act: function () { document.getElementById('edit-file').click(); } },
    { keys: ['z'], ctrl: true, shift: false, shown: 'Ctrl+Z', what: 'undo', act: function () { undo(); } },
    { keys: ['z'], ctrl: true, shift: true, shown: 'Ctrl+Shift+Z', what: 'redo', act: function () { redo(); } },
    { keys: ['y'], ctrl: true, shown: 'Ctrl+Y', what: 'redo', act: function () { redo(); } },
    { keys: [' '], shown: 'Space', what: 'play / pause', act: function () { play(!ed.playing); } },
    { keys: ['arrowleft'], shift: false, shown: '\u2190', what: 'a frame back',
      act: function () { seek((frameIndex() - 1) / FPS); } },
    { keys: ['arrowright'], shift: false, shown: '\u2192', what: 'a frame on',
      act: function () { seek((frameIndex() + 1) / FPS); } },
    { keys: ['arrowleft'], shift: true, shown: 'Shift+\u2190', what: 'a second back',
      act: function () { seek(ed.frame - 1); } },
    { keys: ['arrowright'], shift: true, shown: 'Shift+\u2192', what: 'a second on',
      act: function () { seek(ed.frame + 1); } },
    { keys: ['home'], shown: 'Home', what: 'the start', act: function () { seek(0); } },
    { keys: ['end'], shown: 'End', what: 'the end', act: function () { seek(ed.end); } },
    { keys: ['t', 'g'], shown: 'T G', what: 'type a time', act: function () { timeInput.focus(); timeInput.select(); } },
    { keys: ['l'], shown: 'L', what: 'loop the effect\'s window', act: function () { toggleLoop(); } },
    { keys: ['insert', 'i'], shown: 'Insert I', what: 'add at the playhead', act: function () { insertAtPlayhead(); } },
    { keys: ['delete', 'backspace'], shown: 'Delete Backspace', what: 'remove the selection',
      act: function () { removeSelection(); } },
    { keys: ['f'], shown: 'F', what: 'the whole show', act: function () { fitWhole(); } },
    { keys: ['escape'], shown: 'Escape', what: 'clear the selection and the message',
      act: function () { say(''); ed.selection = {}; inspect(); } },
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
    ask('Keys and the mouse\n\n' + keyRows().map(function (r) {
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
      if (e.target === timeInput) timeKey(e);
      else if (form.contains(e.target) && form.onEditorKey) form.onEditorKey(e);
      return;
    }
    if (ed.confirm) {
      if (e.key === 'Enter') closeConfirm(0);
      else if (e.key === 'Escape' && !ed.confirm.must) closeConfirm(ed.confirm.choices.length - 1);
      e.preventDefault();
      return;
    }
    if (!row) return;
    e.preventDefault();
    row.act();
  }

  // ---- the waveform: peaks of the page's own decode, once ----

  function takePeaks() {
    var buffer = ed.peaks ? null : decodedMusic();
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

  // The page's decode of the music (platform/audio_web.js), once done.
  function decodedMusic() {
    var a = Module.showAudio;
    if (!a) return null;
    for (var h in a.channels) return a.channels[h].buffer;
    return null;
  }

  // The show's picture as large as the window leaves it: 4:3, above the timeline's lanes and its
  // status lines, beside two panels of at least PANEL_MIN pixels; never under a quarter of its size.
  var PANEL_MIN = 230, STATUS_H = 38;  // 1280 x 800: the picture 640 x 480, 1:1
  function layout() {
    var W = window.innerWidth, H = window.innerHeight;
    var ch = Math.min(H - (LANE.cue.y + LANE.cue.h + STATUS_H), (W - 2 * PANEL_MIN) * 3 / 4);
    ch = Math.floor(Math.max(120, ch));
    var cw = Math.floor(ch * 4 / 3);
    document.body.style.setProperty('--cw', cw + 'px');
    document.body.style.setProperty('--ch', ch + 'px');
  }

  // The timeline's pixels, one to a CSS pixel, follow the window's size.
  function fitCanvas() {
    if (tl.width === tl.clientWidth && tl.height === tl.clientHeight) return;
    tl.width = tl.clientWidth;
    tl.height = tl.clientHeight;
    if (ed.tables) fitWhole();
  }

  function tick() {
    fitCanvas();
    var st = Module.rehearsalState();
    if (st.time !== undefined) {
      ed.time = st.time;
      ed.frame = st.frame;
      ed.playing = !st.paused;
      if (ed.playing && ed.loop && st.time >= ed.loop.to) seek(ed.loop.from);
      // Playing off the right edge: the view follows.
      if (ed.playing && x(ed.frame) > tl.width - 40) pan((tl.width - GUTTER) / ed.pps * 0.8);
    }
    takePeaks();
    // The time readouts: every frame when paused or stepping; about ten times a second while playing.
    // Each new text is drawn by the browser's GPU process, which the show's frames wait for: on
    // SwiftShader, new text every frame cost the editor up to 16 % of the plain page's frame rate.
    readout = ed.playing ? Math.floor(ed.frame * 10) : ed.frame + ' paused';
    if (readout !== clockReadout) clock.textContent = ed.frame.toFixed(3) + ' s   frame ' + frameIndex();
    clockReadout = readout;
    var key = viewKey();
    if (key !== drawn.key || ed.tables !== drawn.tables || ed.veil !== drawn.veil) {
      draw();
      drawn = { key: key, tables: ed.tables, veil: ed.veil };
    }
    placePlayhead();
    requestAnimationFrame(tick);
  }

  // ---- bench: from an edit to its frame on the canvas ----

  function bench() {
    var report = '';
    var median = function (a) { a = a.slice().sort(function (x, y) { return x - y; }); return a[a.length >> 1]; };
    [5, 45, 89].forEach(function (at) {
      seek(at);
      Module.ccall('web_edit_draw_now', null, [], []);
      refresh();
      // The sync event before the playhead moved a frame later and back (each a real edit, undone).
      var s = ed.tables.sync, i = 0;
      while (i + 1 < s.length && s[i + 1].time <= at) ++i;
      var times = [], editing = [], timeline = [], drawing = [], issuing = [];
      for (var round = 0; round < 20; ++round) {
        var began = performance.now();
        if (round % 2 === 0) {
          Module.ccall('web_edit_move', 'string', ['string', 'number', 'number', 'number', 'number', 'number', 'number',
                                                   'number'], ['1:' + i, 1, i, s[i].time + 1 / FPS, 0, 0, 0, -1]);
        } else {
          Module.ccall('web_edit_undo', 'number');
        }
        var edited = performance.now();
        refresh();
        var refreshed = performance.now();
        issuing.push(Module.ccall('web_edit_draw_now', 'number', [], []));
        var drawn = performance.now();
        times.push(drawn - began);
        editing.push(edited - began);
        timeline.push(refreshed - edited);
        drawing.push(drawn - refreshed);
      }
      times.sort(function (a, b) { return a - b; });
      var line = 'edit to frame at ' + at + ' s: median ' + median(times).toFixed(1) + ' ms, slowest ' +
                 times[times.length - 1].toFixed(1) + ' ms (' + times.length + ' edits, sync ' + i +
                 ' moved a frame and back); medians: the edit and the show\'s seek ' + median(editing).toFixed(1) +
                 ' ms, the timeline\'s tables ' + median(timeline).toFixed(1) + ' ms, the frame drawn and finished ' +
                 median(drawing).toFixed(1) + ' ms (issuing its calls ' + median(issuing).toFixed(1) + ' ms)';
      console.log(line);
      report += line + '\n';
    });
    Module.editBenchReport = report;
    if (params.get('post') === '1') fetch('/bench', { method: 'POST', body: report });
  }

  // ---- start ----

  function build() {
    document.body.classList.add('editor');
    layout();
    window.addEventListener('resize', layout);
    var css = document.createElement('link');
    css.rel = 'stylesheet';
    css.href = 'editor.css';
    document.head.appendChild(css);
    tl = document.createElement('canvas');
    tl.id = 'timeline';
    tl.tabIndex = 0;
    document.body.appendChild(tl);
    left = document.createElement('div');
    left.id = 'edit-left';
    left.className = 'edit-panel';
    left.innerHTML = '<h2>Playhead</h2><div id="edit-clock"></div>' +
      '<label>go to <input id="edit-time" type="text" size="8" placeholder="seconds"></label> ' +
      '<button id="edit-play">play / pause</button>' +
      '<h2>Snapping</h2><label><input type="checkbox" id="edit-snap" checked> frames, beats, other lanes, the playhead (Alt: free)</label>' +
      '<h2>Selection</h2><div id="edit-inspector"></div><div id="edit-form" style="display:none"></div>';
    right = document.createElement('div');
    right.id = 'edit-right';
    right.className = 'edit-panel';
    right.innerHTML = '<h2>File</h2><button id="edit-open">open\u2026 (Ctrl+O)</button> <button id="edit-save">save (Ctrl+S)</button>' +
      '<input type="file" id="edit-file" style="display:none" accept=".script,.txt,text/plain">' +
      '<h2>Keys</h2><table>' + keyRows().map(function (r) {
        return '<tr><td><kbd>' + r[0] + '</kbd></td><td>' + r[1] + '</td></tr>';
      }).join('') + '</table>';
    document.body.appendChild(left);
    document.body.appendChild(right);
    var layer = function (id) {
      var e = document.createElement('div');
      e.id = id;
      document.body.appendChild(e);
      return e;
    };
    playhead = layer('edit-playhead');
    playheadTime = layer('edit-playhead-time');
    messageBox = layer('edit-message');
    confirmBox = layer('edit-confirm');
    clock = document.getElementById('edit-clock');
    timeInput = document.getElementById('edit-time');
    inspector = document.getElementById('edit-inspector');
    form = document.getElementById('edit-form');
    snapBox = document.getElementById('edit-snap');
    // Drawn by the CPU in the page and handed over as one picture: its
    // thousands of small rectangles and texts a frame, sent one by one to a
    // software GPU (SwiftShader), cost the show most of its frame rate.
    g = tl.getContext('2d', { willReadFrequently: true });

    fitCanvas();
    tl.addEventListener('mousedown', onDown);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    tl.addEventListener('dblclick', function (e) {
      var p = pointer(e), h = ed.confirm ? null : hit(p.x, p.y);
      if (h) editForm(h);
    });
    tl.addEventListener('wheel', onWheel, { passive: false });
    // The item under the pointer, named in the browser's hint (a cue's label, which the lane has no room for).
    tl.addEventListener('mousemove', function (e) {
      if (ed.drag) return;
      var p = pointer(e), h = hit(p.x, p.y), hint = h ? describe(h.lane, h.index) : '';
      if (tl.title !== hint) tl.title = hint;
    });
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', function (e) { e.stopPropagation(); }, true);
    document.getElementById('edit-play').onclick = function () { play(!ed.playing); tl.focus(); };
    snapBox.onchange = function () { ed.snap = snapBox.checked; tl.focus(); };
    document.getElementById('edit-save').onclick = function () { tl.focus(); save(); };
    document.getElementById('edit-open').onclick = function () {
      tl.focus();
      document.getElementById('edit-file').click();
    };
    document.getElementById('edit-file').onchange = function (e) {
      var chosen = e.target.files[0];
      if (chosen) chosen.arrayBuffer().then(function (bytes) { open(chosen.name, bytes); });
      e.target.value = '';
      tl.focus();
    };
    document.addEventListener('dragover', function (e) { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      var dropped = e.dataTransfer.files[0];
      if (dropped) dropped.arrayBuffer().then(function (bytes) { open(dropped.name, bytes); });
    });
  }

  // Runs the show in rehearsal, paused at `start`, and the timeline beside it.
  function start(args) {
    build();
    scrub = EditorScrub.create({
      context: function () { return (Module.showAudio && Module.showAudio.ctx) || Module.audioContext || null; },
      music: decodedMusic
    });
    var AC = window.AudioContext || window.webkitAudioContext;
    // Suspended until a key or click: the music is decoded now, heard once asked for.
    if (AC) Module.audioContext = new AC();
    document.addEventListener('mousedown', function () {
      if (Module.audioContext && Module.audioContext.state !== 'running') Module.audioContext.resume();
    });
    Module.callMain(args.indexOf('--rehearse') < 0 ? args.concat(['--rehearse']) : args);
    play(false);
    ed.bpm = Module.ccall('web_edit_tempo', 'number');
    effects = JSON.parse(str('web_edit_effects'));
    refresh();
    fitWhole();
    tl.focus();
    var go = function () {
      console.log('editor ready');
      if (params.has('bench')) bench();
      requestAnimationFrame(tick);
    };
    file = EditorFile.create({
      text: function () { return str('web_edit_text'); },
      name: function () { return ed.tables.name; },
      open: openTables, say: say, ask: ask, changed: function () { }
    });
    if (!params.has('script')) { file.builtIn(); go(); return; }
    file.fetchFrom(params.get('script')).then(go);
  }

  // For the browser test and a person at the console.
  window.editor = {
    state: ed,
    x: x,
    t: function (clientX) { return t(clientX - tl.getBoundingClientRect().left); },
    laneY: function (name) { return LANE[name].y + tl.getBoundingClientRect().top; },
    keyY: function (level) { return veilY(level) + tl.getBoundingClientRect().top; },
    left: function () { return tl.getBoundingClientRect().left; },
    text: function () { return str('web_edit_text'); },
    message: function () { return ed.message; },
    file: function () { return file ? file.state : {}; },
    keys: keyRows,
    syncLabels: function () { return syncLabels; },
    scheduleLabels: function () { return scheduleLabels; },
    statusLine: function () { return statusText().join('   \u00b7   '); },
    statusLines: function () { return statusLines(tl.width); },
    lanesBottom: function () { return tl.getBoundingClientRect().top + LANE.cue.y + LANE.cue.h + STATUS_H; }
  };

  return { start: start };
})();
