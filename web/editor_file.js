// The file the editor works on (editor.js): where it came from (the editor's
// own server, tools/edit.sh, which names its version; or a file opened,
// dropped or fetched), whether the tables now differ from it, saving (to
// the server when it came from there, else a download), a change on disk
// noticed while open, and unsaved edits kept in the browser's storage until
// saved, offered back when the same file at the same version is opened again.
var EditorFile = (function () {
  'use strict';
  var POLL_MS = 2000;
  var STORE = 'show-editor:';

  // A file's version where no server names one: FNV-1a of its text.
  function hash(text) {
    var h = 0x811c9dc5;
    for (var i = 0; i < text.length; ++i) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193) >>> 0;
    return 'text-' + h.toString(16);
  }
  function clock() { return new Date().toTimeString().slice(0, 8); }
  function utf8(text) { return new TextEncoder().encode(text); }

  // io: the editor's hands: text() the tables' file now; name(); open(name, bytes) puts a file's
  // tables in use (its problem, else ''); say(problem) shows a problem; ask(text, choices, must)
  // a choice ([label, action] pairs; Enter the first, Escape the last unless it must be made);
  // changed() after the state here changes.
  function create(io) {
    var f = {
      url: null, server: false, version: null, saved: null, dirty: false, blocked: '', note: '',
      saves: 0, pollTimer: 0, storeTimer: 0, title: document.title,
      loading: false  // tables being replaced: what storage keeps is not touched until they are in
    };

    // A file's tables put in use: its problem, else ''.
    function take(name, bytes) {
      if (f.storeTimer) store();  // the file before this one, as it was left
      f.loading = true;
      var problem = io.open(name, bytes);
      f.loading = false;
      return problem;
    }

    function storeKey() { return STORE + io.name(); }

    // After every edit, undo or load: the unsaved mark (the status line's at once; the title's
    // and the edits kept in storage a moment later, once for a burst of edits: a new title costs
    // the browser a frame's worth of work, not to be spent between an edit and its frame), and
    // at once when the page is left.
    function update() {
      f.dirty = f.saved !== null && io.text() !== f.saved;
      if (!f.storeTimer) f.storeTimer = setTimeout(store, 250);
      io.changed();
    }

    function store() {
      clearTimeout(f.storeTimer);
      f.storeTimer = 0;
      var title = (f.dirty ? '\u25cf ' : '') + io.name() + ' \u2013 ' + f.title;
      if (document.title !== title) document.title = title;
      if (f.loading) return;
      try {
        if (f.dirty) localStorage.setItem(storeKey(), JSON.stringify({ version: f.version, text: io.text(), at: clock() }));
        else localStorage.removeItem(storeKey());
      } catch (e) { /* storage full or off: the unsaved mark still shows */ }
    }

    // The file as loaded is what the tables are compared with; edits kept from an earlier
    // visit to this file at this version are offered back.
    function loaded(version) {
      f.version = version;
      f.saved = io.text();
      f.blocked = '';
      var kept = null;
      try { kept = JSON.parse(localStorage.getItem(storeKey()) || 'null'); } catch (e) { kept = null; }
      update();
      if (!kept || kept.version !== version || kept.text === f.saved) return;
      var name = io.name();
      io.ask('Unsaved edits of ' + name + ' (last made at ' + kept.at + ') were kept by the browser.', [
        ['restore them', function () {
          var problem = take(name, utf8(kept.text));
          if (problem) io.say('the kept edits cannot be restored: ' + problem);
          update();
        }],
        ['discard them', function () { try { localStorage.removeItem(STORE + name); } catch (e) { } }]
      ]);
    }

    // A file opened or dropped: saved by download from then on.
    function open(name, bytes) {
      var problem = take(name, bytes);
      if (problem) return;
      f.server = false;
      f.url = null;
      stopPoll();
      loaded(hash(new TextDecoder().decode(bytes)));
    }

    function builtIn() { loaded(hash(io.text())); }

    // The file at url (script=URL). One from the editor's server stays the save's target even
    // when it cannot be read as it is: its problem stays shown until the author reloads it
    // fixed, or chooses to start from the built-in tables (a save then replaces it).
    function fetchFrom(url) {
      f.url = url;
      return fetch(url, { cache: 'no-store' }).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        var served = r.headers.get('X-Show-Script');
        var version = r.headers.get('ETag');
        return r.arrayBuffer().then(function (bytes) {
          var name = served || new URL(url, location.href).pathname.split('/').pop();
          f.server = served !== null;
          var problem = take(name, bytes);
          if (!problem) {
            loaded(version || hash(new TextDecoder().decode(bytes)));
          } else if (f.server) {
            f.version = version;
            blocked(name, problem);
          } else {
            io.say(problem);
            builtIn();
          }
          if (f.server) startPoll();
        });
      }).catch(function (e) {
        io.say(url + ': cannot be fetched (' + e.message + ')');
        builtIn();
      });
    }

    function blocked(name, problem) {
      f.blocked = problem;
      f.saved = null;
      update();
      io.ask(name + ' cannot be edited as it is:\n  ' + problem + '\n\nFix it in a text editor and reload it, ' +
             'or start from the built-in tables (a save then replaces ' + name + ').', [
        ['reload ' + name, function () { fetchFrom(f.url); }],
        ['start from the built-in tables', function () {
          var problem2 = take(name, utf8(io.text()));
          if (problem2) { io.say(problem2); return; }
          loaded(f.version);
          f.saved = '';  // nothing of the file on disk is in these tables: unsaved until saved
          update();
        }]
      ], true);
    }

    function save() {
      if (f.blocked) {
        io.say('not saved: ' + io.name() + ' cannot be edited as it is (' + f.blocked + ')');
        return;
      }
      var text = io.text();
      if (f.server) { send(text, f.version); return; }
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      a.download = io.name();
      document.body.appendChild(a);
      a.click();
      a.remove();
      f.saved = text;
      f.note = 'downloaded ' + io.name();
      console.log(f.note + ' (' + text.length + ' bytes)');
      update();
    }

    // To the editor's server, replacing the version named (null: whatever is there).
    function send(text, version) {
      var headers = { 'Content-Type': 'text/plain; charset=utf-8', 'X-Show-Save': '1' };
      if (version) headers['If-Match'] = version;
      ++f.saves;
      return fetch('/save', { method: 'POST', headers: headers, body: text }).then(function (r) {
        return r.json().then(function (a) {
          if (r.status === 409) { conflict(text, a); return; }
          if (a.error) { io.say('not saved: ' + a.error); return; }
          f.version = a.etag;
          f.saved = text;
          f.note = 'saved to ' + io.name() + ' at ' + clock();
          console.log(f.note + ' (' + a.bytes + ' bytes)');
          io.say('');
          update();
        });
      }, function (e) { io.say('not saved: the editor\'s server does not answer (' + e.message + ')'); });
    }

    function conflict(text, answer) {
      var name = io.name();
      io.ask(name + ' changed on disk since it was opened here: saving would overwrite that change.', [
        ['load theirs (drops the edits here)', function () { fetchFrom(f.url); }],
        ['save mine over it', function () { send(text, answer.etag); }],
        ['cancel', function () { }]
      ]);
    }

    // A light poll of the served file's version: a change on disk is said, and taken at once
    // while there is nothing here to lose.
    function startPoll() {
      stopPoll();
      f.pollTimer = setInterval(poll, POLL_MS);
    }
    function stopPoll() { if (f.pollTimer) clearInterval(f.pollTimer); f.pollTimer = 0; }
    function poll() {
      if (!f.server || document.hidden) return;
      var saves = f.saves;
      fetch(f.url, { method: 'HEAD', cache: 'no-store' }).then(function (r) {
        var version = r.headers.get('ETag');
        if (!r.ok || !version || version === f.version || saves !== f.saves || f.disk === version) return;
        f.disk = version;
        if (f.blocked || !f.dirty) {
          f.note = io.name() + ' changed on disk: loaded again at ' + clock();
          fetchFrom(f.url);
          return;
        }
        f.note = io.name() + ' changed on disk';
        update();
        io.ask(io.name() + ' changed on disk while edited here.', [
          ['load theirs (drops the edits here)', function () { fetchFrom(f.url); }],
          ['keep mine (a save will ask)', function () { }]
        ]);
      }, function () { });
    }

    window.addEventListener('pagehide', function () { if (f.storeTimer) store(); });
    window.addEventListener('beforeunload', function (e) {
      if (f.storeTimer) store();
      if (!f.dirty) return;
      e.preventDefault();
      e.returnValue = '';
    });

    return { state: f, update: update, open: open, builtIn: builtIn, fetchFrom: fetchFrom, save: save };
  }

  return { create: create, hash: hash };
})();
