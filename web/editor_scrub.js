// The music heard while the playhead is dragged (editor.js): short grains of
// the page's own decode (platform/audio_web.js) at the scrub's place, faded
// in and out so that they do not click, as audio editors scrub. A grain
// starts only on a pointer's move, at most one each MIN_GAP seconds and
// never more than MAX_FLIGHT at once: a fast drag does not pile them up, and
// a still pointer is silent once its last grain has played out.
var EditorScrub = (function () {
  'use strict';
  var GRAIN = 0.075;    // seconds of music in a grain
  var FADE = 0.012;     // its fade in and its fade out
  var MIN_GAP = 0.045;  // seconds between two grains' starts
  var MAX_FLIGHT = 2;
  var LEVEL = 0.8;

  // sound: context() the page's AudioContext (or null), music() the decoded
  // music (an AudioBuffer, or null while it is decoding).
  function create(sound) {
    var flight = 0, lastStart = -1;
    // The grains started, for the browser test: {at: music seconds, flight: grains then playing}.
    var log = window.__scrubGrains = [];

    // A grain of the music at `seconds`, unless one started too lately or too many play.
    function grain(seconds) {
      var ctx = sound.context(), music = sound.music();
      if (!ctx || !music || ctx.state !== 'running') return false;
      var now = ctx.currentTime;
      if (flight >= MAX_FLIGHT || (lastStart >= 0 && now - lastStart < MIN_GAP)) return false;
      var at = Math.max(0, Math.min(seconds, music.duration - GRAIN));
      var source = ctx.createBufferSource(), gain = ctx.createGain();
      source.buffer = music;
      gain.gain.setValueAtTime(0, now);
      gain.gain.linearRampToValueAtTime(LEVEL, now + FADE);
      gain.gain.setValueAtTime(LEVEL, now + GRAIN - FADE);
      gain.gain.linearRampToValueAtTime(0, now + GRAIN);
      source.connect(gain);
      gain.connect(ctx.destination);
      source.onended = function () {
        --flight;
        source.disconnect();
        gain.disconnect();
      };
      source.start(now, at, GRAIN);
      ++flight;
      lastStart = now;
      log.push({ at: at, flight: flight });
      if (log.length > 1000) log.splice(0, log.length - 1000);
      return true;
    }

    return { grain: grain };
  }

  return { create: create };
})();
