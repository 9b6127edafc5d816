// The show's editor (index.html?edit=1): a timeline of the show's three
// tables below its canvas. The tables live in the page's wasm
// (shell/editor_web.cpp): every edit goes there and is judged by the script
// reader; an edit it takes puts the show at the playhead under the new
// tables (the show rehearses, paused, at the playhead), one it refuses is
// shown with its problem and changes nothing. Its parts, each a plain script
// of its own, share one object (E): the model (editor_model.js, with the file
// worked on, editor_file.js), the panels (editor_panel.js), the timeline's
// drawing (editor_timeline.js), the input (editor_input.js) and the music
// heard while scrubbing (editor_scrub.js). The page hands the editor its
// services (start's `show`); the editor reaches for none of the page's own.
var ShowEditor = (function () {
  'use strict';

  // ---- bench: from an edit to its frame on the canvas ----


  function bench(E, show) {
    var report = '';
    var median = function (a) { a = a.slice().sort(function (x, y) { return x - y; }); return a[a.length >> 1]; };
    [5, 45, 89].forEach(function (at) {
      E.seek(at);
      show.call('web_edit_draw_now', null, [], []);
      E.refresh();
      // The sync event before the playhead moved a frame later and back (each a real edit, undone).
      var s = E.state.tables.sync, i = 0;
      while (i + 1 < s.length && s[i + 1].time <= at) ++i;
      var times = [], editing = [], timeline = [], drawing = [], issuing = [];
      for (var round = 0; round < 20; ++round) {
        var began = performance.now();
        if (round % 2 === 0) {
          show.call('web_edit_move', 'string', ['string', 'number', 'number', 'number', 'number', 'number', 'number',
                                                   'number'], ['1:' + i, 1, i, s[i].time + 1 / E.FPS, 0, 0, 0, -1]);
        } else {
          show.call('web_edit_undo', 'number');
        }
        var edited = performance.now();
        E.refresh();
        var refreshed = performance.now();
        issuing.push(show.call('web_edit_draw_now', 'number', [], []));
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
    show.benchDone(report);
  }

  // Runs the show in rehearsal, paused at the start, and the timeline beside it. show: the
  // page's services: args, the show's command line; call(name, returns, types, values), a call
  // into the show (ccall); run(args), the show's main; rehearsal(), the rehearsal's state;
  // scriptFile(name, bytes), a file put where the show reads scripts (its path); sound:
  // prepare() makes the audio context, suspended; resume(); context(); music(), the decoded
  // music or null; body, where the editor goes; script, the URL of the file to edit (or
  // null); bench, to time edits (then benchDone(report)).
  function start(show) {
    var E = {};
    EditorModel.create(E, show);
    EditorPanel.create(E, { body: show.body, lanesHeight: EditorTimeline.HEIGHT });
    EditorTimeline.create(E, E.panel.timeline, E.panel.playhead, E.panel.playheadTime);
    var scrub = EditorScrub.create({ context: show.sound.context, music: show.sound.music });
    EditorInput.create(E, scrub);
    var ed = E.state, view = E.timeline, tl = view.canvas;
    view.fitCanvas();
    // Suspended until a key or click: the music is decoded now, heard once asked for.
    show.sound.prepare();
    document.addEventListener('mousedown', show.sound.resume);
    show.run(show.args.indexOf('--rehearse') < 0 ? show.args.concat(['--rehearse']) : show.args);
    E.play(false);
    var loaded = E.load(show.script);
    view.fitWhole();
    tl.focus();

    var readout = null;  // what the time readouts show
    function tick() {
      E.follow();
      E.takePeaks();
      // The time readouts: every frame when paused or stepping; four times a second while playing.
      // Each new text is drawn by the browser's GPU process, which the show's frames wait for: on
      // SwiftShader one costs it about 10 ms of CPU whatever its size (the clock and the playhead's
      // time, new in the same frame, cost about as much as one), so ten a second took a tenth of a
      // core from the show's frames.
      readout = ed.playing ? Math.floor(ed.frame * 4) : ed.frame + ' paused';
      E.panel.showClock(readout);
      view.update(readout);
      requestAnimationFrame(tick);
    }
    loaded.then(function () {
      console.log('editor ready');
      if (show.bench) bench(E, show);
      requestAnimationFrame(tick);
    });

    // For the browser test and a person at the console.
    window.editor = {
      state: ed,
      x: view.x,
      t: function (clientX) { return view.t(clientX - tl.getBoundingClientRect().left); },
      laneY: function (name) { return view.LANE[name].y + tl.getBoundingClientRect().top; },
      keyY: function (level) { return view.veilY(level) + tl.getBoundingClientRect().top; },
      left: function () { return tl.getBoundingClientRect().left; },
      text: E.text,
      message: function () { return ed.message; },
      file: function () { return E.file() ? E.file().state : {}; },
      keys: E.keyRows,
      syncLabels: view.syncLabels,
      scheduleLabels: view.scheduleLabels,
      statusLine: function () { return view.statusText().join('   \u00b7   '); },
      statusLines: function () { return view.statusLines(tl.width); },
      lanesBottom: function () { return tl.getBoundingClientRect().top + EditorTimeline.HEIGHT; }
    };
  }

  return { start: start };
})();
