// The Web Audio side of platform/audio_web.cpp: decoding, playing, seeking,
// the output gain and the end of a channel. The page may make the
// AudioContext itself (Module.audioContext) inside the click that starts the
// show, which is what lets a browser play sound at all.
Module.showAudio = {
  ctx: null,
  gain: null,
  channels: {},
  musicAt: null,
  latencySaid: false,

  open: function () {
    if (!this.ctx) {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return 0;
      this.ctx = Module.audioContext || new AC();
      this.gain = this.ctx.createGain();
      this.gain.connect(this.ctx.destination);
    }
    return 1;
  },

  // Decoding is asynchronous: a channel asked to play before it is decoded
  // starts when it is, at the place it would have reached by then.
  load: function (handle, bytes) {
    var self = this;
    var c = { buffer: null, failed: false, position: 0, source: null, playing: false, ended: false, askedAt: 0 };
    this.channels[handle] = c;
    this.ctx.decodeAudioData(bytes.buffer).then(function (buffer) {
      c.buffer = buffer;
      console.log('music decoded: ' + buffer.duration.toFixed(2) + ' s, ' + buffer.sampleRate + ' Hz, ' +
                  buffer.numberOfChannels + ' channels');
      if (c.playing) self.startSource(handle, c.position + (self.ctx.currentTime - c.askedAt));
    }, function (e) {
      c.failed = true;
      console.log("Can't decode the music: " + e);
    });
  },

  startSource: function (handle, offset) {
    var c = this.channels[handle];
    if (!c || !c.buffer) return;
    if (c.source) { c.source.onended = null; c.source.stop(); }
    var self = this;
    var s = this.ctx.createBufferSource();
    s.buffer = c.buffer;
    s.connect(this.gain);
    s.onended = function () {
      if (c.source !== s) return;
      c.ended = true;
      c.playing = false;
      console.log('music reached its end');
      Module._web_audio_channel_ended(handle);
    };
    c.source = s;
    c.startedAt = this.ctx.currentTime - offset;
    // The context time the last play call's first sample is (or would have
    // been, had decoding been done) played at.
    this.musicAt = c.startedAt + c.playFrom;
    if (offset >= c.buffer.duration) offset = c.buffer.duration;
    s.start(0, offset);
  },

  play: function (handle, restart) {
    var c = this.channels[handle];
    if (!c) return 0;
    if (restart || c.ended) c.position = 0;
    c.ended = false;
    c.playing = true;
    c.askedAt = this.ctx.currentTime;
    c.playFrom = c.position;
    this.musicAt = null;
    if (this.ctx.state === 'suspended') this.ctx.resume();
    this.startSource(handle, c.position);
    return 1;
  },

  seek: function (handle, seconds) {
    var c = this.channels[handle];
    if (!c) return 0;
    c.position = seconds;
    c.ended = false;
    if (c.playing && c.buffer) this.startSource(handle, seconds);
    return 1;
  },

  // Where the channel stands in its source, in seconds.
  position: function (handle) {
    var c = this.channels[handle];
    if (!c) return -1;
    if (!c.playing) return c.position;
    if (!c.source) return c.position + (this.ctx.currentTime - c.askedAt);  // still decoding
    return Math.min(this.ctx.currentTime - c.startedAt, c.buffer.duration);
  },

  // What the context says is being heard, for the show's clock: [the
  // context time at the speakers, the page's clock (performance.now(), ms)
  // at that moment, the context time of the last play call's first sample];
  // null while there is nothing to say (no music started, context not running).
  heard: function () {
    if (!this.ctx || this.ctx.state !== 'running' || this.musicAt === null) return null;
    var ts = this.ctx.getOutputTimestamp ? this.ctx.getOutputTimestamp() : null;
    if (!this.latencySaid && this.ctx.currentTime > this.musicAt + 5) {
      // Once, for whoever measures sound against picture: how late the
      // context says its output is heard.
      this.latencySaid = true;
      console.log('audio output: outputLatency ' + ((this.ctx.outputLatency || 0) * 1000).toFixed(1) +
                  ' ms, baseLatency ' + ((this.ctx.baseLatency || 0) * 1000).toFixed(1) + ' ms' +
                  (ts ? ', timestamp ' + ((this.ctx.currentTime - ts.contextTime) * 1000).toFixed(1) +
                        ' ms behind currentTime, ' + (performance.now() - ts.performanceTime).toFixed(1) +
                        ' ms old' : ''));
    }
    if (ts && ts.performanceTime > 0) return [ts.contextTime, ts.performanceTime, this.musicAt];
    var latency = (this.ctx.outputLatency || 0) + (this.ctx.baseLatency || 0);
    return [this.ctx.currentTime - latency, performance.now(), this.musicAt];
  },

  pause: function (handle) {
    var c = this.channels[handle];
    if (!c) return 0;
    if (c.playing) {
      c.position = this.position(handle);
      c.playing = false;
      if (c.source) { c.source.onended = null; c.source.stop(); c.source = null; }
    }
    return 1;
  },

  active: function (handle) {
    var c = this.channels[handle];
    return c && c.playing && !c.ended && !c.failed ? 1 : 0;
  },

  // A linear glide to the new level over about one device buffer; called in a
  // row (the fade at the end), the glides join into one ramp.
  volume: function (level) {
    if (!this.gain) return;
    this.gain.gain.linearRampToValueAtTime(level, this.ctx.currentTime + 0.023);
    if (level === 0) console.log('music faded out (audio clock ' + this.ctx.currentTime.toFixed(2) + ' s)');
  },

  release: function () {
    for (var h in this.channels) {
      var c = this.channels[h];
      if (c.source) { c.source.onended = null; c.source.stop(); }
    }
    this.channels = {};
  }
};
