// The editor's timeline (editor.js puts the editor together): its lanes drawn
// on a canvas of their own (the ruler, the music's waveform, the schedule,
// the sync events, the cues and the veil's level), the view's time to pixel
// mapping, zoom and pan, what lies under the pointer, the status lines, and
// the playhead over it all. It reads the model's state (E.state) and draws.
var EditorTimeline = (function () {
  'use strict';
  var GUTTER = 96;  // lane names
  var LANE = {
    ruler: { y: 0, h: 26, name: 'time' },
    wave: { y: 26, h: 46, name: 'music' },
    schedule: { y: 72, h: 40, name: 'schedule' },
    sync: { y: 112, h: 70, name: 'sync' },
    cue: { y: 182, h: 100, name: 'cues / veil' }
  };
  var KIND_MARK = { '-1': '\u2198', '0': '\u2192', '1': '\u2197', '2': '\u2739', '3': '\u25a6' };
  var STATUS_H = 38;  // the status lines under the lanes

  // tl: the timeline's canvas; playhead, playheadTime: the page elements laid over it.
  function create(E, tl, playhead, playheadTime) {
    var ed = E.state;
    // Drawn by the CPU in the page and handed over as one picture: its
    // thousands of small rectangles and texts a frame, sent one by one to a
    // software GPU (SwiftShader), cost the show most of its frame rate.
    // Opaque (draw fills it whole): the compositor neither blends it nor
    // draws the page's background under it.
    var g = tl.getContext('2d', { willReadFrequently: true, alpha: false });
    var syncLabels = [];  // the sync lane's labels as last drawn
    var scheduleLabels = [];  // the schedule lane's, likewise
    var labelReadout = null;  // what the playhead's time shows
    var placed = { px: null, shown: null };  // where the playhead was last put
    var resized = true;  // the canvas changed size on the page since it was last fitted
    var drawn = {};  // what the picture was drawn from (viewKey, the tables, the veil)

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
      var name = laneAt(py), lane = E.LANES.indexOf(name);
      if (lane < 0) return null;
      var list = E.items(lane), best = null, dist = 7;
      for (var i = 0; i < list.length; ++i) {
        var d = Math.abs(x(E.timeOf(lane, i)) - px);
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

    function niceStep(minSeconds) {
      var steps = [1 / E.FPS, 0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30];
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
        if (major < 1 / 30) label += ' (' + Math.round(s * E.FPS) + ')';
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
              E.file() ? [E.file().state.dirty, E.file().state.note, E.file().state.blocked].join('/') : ''].join('|');
    }

    // The playhead and its time (with the frame) over the timeline: page
    // elements in a box over it (editor_panel.js), moved without drawing the
    // timeline again. Only what changed is written: each write costs the
    // page a style pass and the compositor a new frame, and a new text a
    // raster in the browser's GPU process, which the show's frames wait for.
    playhead.style.height = (LANE.cue.y + LANE.cue.h) + 'px';
    function placePlayhead(readout) {
      var px = Math.round(x(ed.frame)), shown = px >= GUTTER && px < tl.width;
      if (shown !== placed.shown) playhead.style.display = playheadTime.style.display = shown ? 'block' : 'none';
      placed.shown = shown;
      if (!shown) return;
      if (px !== placed.px) {
        playhead.style.transform = 'translate(' + px + 'px, 0px)';
        playheadTime.style.transform = 'translate(' + (px + 2) + 'px, ' + (LANE.ruler.y + 13) + 'px)';
        placed.px = px;
      }
      if (readout === labelReadout) return;
      playheadTime.textContent = ed.frame.toFixed(3) + ' s  f' + E.frameIndex();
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

    function drawSchedule(W) {
      var l = LANE.schedule, s = ed.tables.schedule;
      g.font = '12px sans-serif';
      scheduleLabels = [];
      for (var i = 0; i < s.length; ++i) {
        var x0 = x(s[i].start);
        if (s[i].effect === 'none') {
          g.fillStyle = E.selected(0, i) ? '#ffd75e' : '#d0d0d0';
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
        g.fillStyle = E.selected(0, i) ? '#ffd75e' : '#e8e8e8';
        g.fillRect(Math.round(x0), l.y + 2, E.selected(0, i) ? 3 : 2, l.h - 4);
        g.save();
        g.beginPath();
        g.rect(x0, l.y, Math.max(0, x1 - x0 - 2), l.h);
        g.clip();
        // The effect's name and what it shows on one line where the span has room for both, else
        // what it shows under the name, after the start.
        var title = E.effectTitle(s[i].effect), shows = title.slice(s[i].effect.length + 3);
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
        var px = Math.round(x(s[i].time)) + 0.5, on = E.selected(1, i);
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
        var k = Math.floor(t(px) * E.FPS);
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
        var cx = x(c[i].time), on = E.selected(2, i);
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
      var fs = E.file() ? E.file().state : {};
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

    // The timeline's pixels, one to a CSS pixel, follow its size on the page (the window's, and the
    // editor's style sheet once it has come). Its size is read (a layout of the page when one is
    // due) only after it changed.
    new ResizeObserver(function () { resized = true; }).observe(tl);
    function fitCanvas() {
      resized = false;
      if (tl.width === tl.clientWidth && tl.height === tl.clientHeight) return;
      tl.width = tl.clientWidth;
      tl.height = tl.clientHeight;
      if (ed.tables) fitWhole();
    }

    // Each display frame: drawn again only when what it shows changed, the playhead moved.
    // Playing off the right edge, the view follows.
    function update(readout) {
      if (resized) fitCanvas();
      if (ed.playing && x(ed.frame) > tl.width - 40) pan((tl.width - GUTTER) / ed.pps * 0.8);
      var key = viewKey();
      if (key !== drawn.key || ed.tables !== drawn.tables || ed.veil !== drawn.veil) {
        draw();
        drawn = { key: key, tables: ed.tables, veil: ed.veil };
      }
      placePlayhead(readout);
    }

    // Client coordinates of an event: the timeline's.
    function pointer(e) {
      var r = tl.getBoundingClientRect();
      return { x: e.clientX - r.left, y: e.clientY - r.top };
    }

    E.timeline = {
      canvas: tl, GUTTER: GUTTER, LANE: LANE, STATUS_H: STATUS_H, x: x, t: t, fitWhole: fitWhole,
      zoomAbout: zoomAbout, pan: pan, laneAt: laneAt, hit: hit, veilY: veilY, levelAt: levelAt,
      fitCanvas: fitCanvas, update: update, pointer: pointer, statusText: statusText,
      statusLines: statusLines, syncLabels: function () { return syncLabels; },
      scheduleLabels: function () { return scheduleLabels; }
    };
  }

  return { create: create, HEIGHT: LANE.cue.y + LANE.cue.h + STATUS_H };
})();
