// The editor's panels (editor.js puts the editor together): the page's
// layout around the show's picture, the panel beside it on the left (the
// playhead's clock and its time field, snapping, the selection and an
// item's form) and on the right (the file's buttons, the keys), the message
// line and the question box. It builds them into the page and shows what
// the model (E) holds.
var EditorPanel = (function () {
  'use strict';
  // The show's picture as large as the window leaves it: 4:3, above the timeline's lanes and its
  // status lines, beside two panels of at least PANEL_MIN pixels; never under a quarter of its size.
  var PANEL_MIN = 230;  // 1280 x 800: the picture 640 x 480, 1:1

  // page: where the panels go (document.body) and the lanes' height over the status lines
  // (the timeline's) for the layout.
  function create(E, page) {
    var ed = E.state;
    var tl, left, right, messageBox, confirmBox, clock, timeInput, inspector, form, snapBox, playhead, playheadTime;
    var clockReadout = null;  // what the clock shows

    function layout() {
      var W = window.innerWidth, H = window.innerHeight;
      var ch = Math.min(H - page.lanesHeight, (W - 2 * PANEL_MIN) * 3 / 4);
      ch = Math.floor(Math.max(120, ch));
      var cw = Math.floor(ch * 4 / 3);
      page.body.style.setProperty('--cw', cw + 'px');
      page.body.style.setProperty('--ch', ch + 'px');
    }

    function build() {
      page.body.classList.add('editor');
      layout();
      window.addEventListener('resize', layout);
      var css = document.createElement('link');
      css.rel = 'stylesheet';
      css.href = 'editor.css';
      document.head.appendChild(css);
      tl = document.createElement('canvas');
      tl.id = 'timeline';
      tl.tabIndex = 0;
      page.body.appendChild(tl);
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
        '<h2>Keys</h2><table id="edit-keys"></table>';
      page.body.appendChild(left);
      page.body.appendChild(right);
      var layer = function (id) {
        var e = document.createElement('div');
        e.id = id;
        page.body.appendChild(e);
        return e;
      };
      // The playhead and its time in a box of their own over the timeline's lanes: moved within it,
      // they need neither the timeline's place on the page nor a layout of the page.
      var over = layer('edit-over');
      playhead = document.createElement('div');
      playhead.id = 'edit-playhead';
      playheadTime = document.createElement('div');
      playheadTime.id = 'edit-playhead-time';
      over.appendChild(playhead);
      over.appendChild(playheadTime);
      messageBox = layer('edit-message');
      confirmBox = layer('edit-confirm');
      clock = document.getElementById('edit-clock');
      timeInput = document.getElementById('edit-time');
      inspector = document.getElementById('edit-inspector');
      form = document.getElementById('edit-form');
      snapBox = document.getElementById('edit-snap');

      document.getElementById('edit-play').onclick = function () { E.play(!ed.playing); tl.focus(); };
      snapBox.onchange = function () { ed.snap = snapBox.checked; tl.focus(); };
      document.getElementById('edit-save').onclick = function () { tl.focus(); E.save(); };
      document.getElementById('edit-open').onclick = function () {
        tl.focus();
        chooseFile();
      };
      document.getElementById('edit-file').onchange = function (e) {
        var chosen = e.target.files[0];
        if (chosen) chosen.arrayBuffer().then(function (bytes) { E.open(chosen.name, bytes); });
        e.target.value = '';
        tl.focus();
      };
    }

    // The keys and the mouse as the Keys panel lists them: [shown, what] rows.
    function listKeys(rows) {
      document.getElementById('edit-keys').innerHTML = rows.map(function (r) {
        return '<tr><td><kbd>' + r[0] + '</kbd></td><td>' + r[1] + '</td></tr>';
      }).join('');
    }

    function chooseFile() { document.getElementById('edit-file').click(); }

    function say(text) {
      ed.message = text || '';
      messageBox.textContent = ed.message;
      messageBox.style.display = ed.message ? 'block' : 'none';
      if (text) console.log('edit refused: ' + text);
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

    function inspect() {
      var keys = Object.keys(ed.selection);
      if (!keys.length) { inspector.textContent = 'nothing selected'; return; }
      inspector.textContent = keys.slice(0, 8).map(function (k) {
        var p = k.split(':');
        return E.describe(+p[0], +p[1]);
      }).join('\n') + (keys.length > 8 ? '\n\u2026 ' + keys.length + ' items' : '');
    }

    // Double-click: a small form for one item.
    function editForm(item) {
      var it = E.items(item.lane)[item.index], html = '<h2>' + E.LANES[item.lane] + ' ' + item.index + '</h2>';
      function field(label, id, value, cls) {
        return '<label>' + label + ' <input type="text" id="' + id + '" class="' + (cls || '') + '"></label>';
      }
      html += field('time', 'f-time', '', 'num');
      if (item.lane === 0) {
        html += '<label>effect <select id="f-effect">';
        E.effects().forEach(function (e) { html += '<option value="' + e.name + '">' + E.effectTitle(e.name) + '</option>'; });
        html += '<option>none</option></select></label>';
      } else {
        html += field('label', 'f-label');
      }
      if (item.lane === 2) {
        html += field('value', 'f-value', '', 'num') + field('speed', 'f-speed', '', 'num');
        html += '<label>kind <select id="f-kind">';
        [-1, 1, 2, 3, 0].forEach(function (k) { html += '<option value="' + k + '">' + k + ' ' + E.KIND[k] + '</option>'; });
        html += '</select></label>';
      }
      html += '<button id="f-apply">apply (Enter)</button> <button id="f-cancel">close (Esc)</button>';
      form.innerHTML = html;
      form.style.display = 'block';
      var $ = function (id) { return document.getElementById(id); };
      $('f-time').value = String(E.timeOf(item.lane, item.index));
      if ($('f-effect')) $('f-effect').value = it.effect;
      if ($('f-label')) $('f-label').value = it.label;
      if ($('f-value')) { $('f-value').value = String(it.value); $('f-speed').value = String(it.speed); $('f-kind').value = String(it.kind); }
      // The form is one edit: every field read, then all taken together or none.
      var apply = function () {
        var fields = { time: E.decimal($('f-time').value, 'time') };
        if ($('f-value')) {
          fields.value = E.decimal($('f-value').value, 'value');
          fields.speed = E.decimal($('f-speed').value, 'speed');
        }
        for (var name in fields) if (fields[name].problem) { say(fields[name].problem); return; }
        var taken = E.setItem(item, {
          time: fields.time.value, label: $('f-label') ? $('f-label').value : '',
          effect: $('f-effect') ? $('f-effect').value : '', value: fields.value ? fields.value.value : 0,
          speed: fields.speed ? fields.speed.value : 0, kind: $('f-kind') ? Number($('f-kind').value) : 0
        });
        if (taken) closeForm();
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

    // The clock's text: new only when `readout` changes (see editor.js's tick).
    function showClock(readout) {
      if (readout !== clockReadout) clock.textContent = ed.frame.toFixed(3) + ' s   frame ' + E.frameIndex();
      clockReadout = readout;
    }

    build();
    E.say = say;
    E.ask = ask;
    E.inspect = inspect;
    E.panel = {
      timeline: tl, playhead: playhead, playheadTime: playheadTime, timeInput: timeInput, form: form,
      closeConfirm: closeConfirm, editForm: editForm,
      closeForm: closeForm, chooseFile: chooseFile, listKeys: listKeys, showClock: showClock
    };
  }

  return { create: create };
})();
