// The device-independent half of the audio calls: the channel table, the
// mixer a device side pulls from, the volume, the end syncs, the play state
// and offline decoding. Decoders come through platform/audio_source.h; the
// device (SDL, Win32) through platform/audio_mixer.h.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/data_files.h"
#include "platform/window.h"

namespace platform {
namespace audio_detail {
namespace {

constexpr size_t MAX_CHANNELS = 16;
constexpr size_t MAX_SYNCS = 8;  // per channel
constexpr uint32_t SYNC_END = 2;

struct sync_slot {
    audio_handle handle = 0;  // 0: free
    audio_sync_proc proc = nullptr;
    void* user = nullptr;
};

// A stream or module. The slot is free while handle is 0. Everything here is
// read by the device's thread and changed by the shell's thread only with the
// device locked (or while the device is closed).
struct channel {
    audio_handle handle = 0;
    bool is_module = false;
    std::unique_ptr<audio_source> source;
    bool playing = false;
    bool at_end = false;
    uint64_t position = 0;  // the source's frame the next mix starts from
    std::array<sync_slot, MAX_SYNCS> syncs{};
};

struct mixer_state {
    bool open = false;
    int rate = 0;
    size_t chunk_frames = 0;       // what the mixing buffers hold
    std::vector<int16_t> decoded;  // one channel's frames for a chunk
    std::vector<int32_t> mixed;    // the sum of the channels for a chunk
    std::array<channel, MAX_CHANNELS> channels;
    float gain = 1.0f;     // the gain the last chunk ended on (set by the shell's thread only before start)
    bool started = false;  // output has started
};

mixer_state g_mixer;

// The heard clock. The shell's thread reads it, the device's thread reports
// into it; taken inside the device lock where both are held.
struct heard_state {
    std::mutex lock;
    audio_clock clock;
    bool reports = false;        // the device side says where its output is
    bool played = false;         // a play call since the device opened
    bool music_pending = false;  // the next frame mixed is the music's first
    int64_t mixed = 0;           // frames mixer_render handed out since mixer_open
};
heard_state g_heard;
std::atomic<int> g_volume{100};
audio_handle g_next_handle = 1;
int g_error = AUDIO_OK;
std::string g_error_text;

// fail() for the calls that return a handle.
audio_handle fail_handle(int code, std::string text) {
    fail(code, std::move(text));
    return 0;
}

audio_handle new_handle() {
    audio_handle h = g_next_handle++;
    if (g_next_handle == 0) g_next_handle = 1;
    return h;
}

// Runs the end syncs of a channel that has just reached its end (device thread).
void run_end_syncs(const channel& c) {
    for (const sync_slot& s : c.syncs)
        if (s.handle) s.proc(s.handle, c.handle, 0, s.user);
}

// Mixes `frames` frames (at most chunk_frames) of every playing channel into out,
// with the volume glided from the previous chunk's gain to the current one.
void mix_chunk(int16_t* out, size_t frames) {
    // Sums into 32-bit accumulators so several 16-bit channels can add up without wrapping, and
    // only clamps when the gain is applied. The caller keeps frames at or below chunk_frames,
    // because decoded and mixed hold exactly 2 * chunk_frames interleaved samples.
    mixer_state& d = g_mixer;
    int32_t* acc = d.mixed.data();
    std::fill(acc, acc + 2 * frames, 0);
    for (channel& c : d.channels) {
        if (!c.handle || !c.playing) continue;
        // A source that gives fewer frames than asked has reached its end. Its share of the rest
        // of the chunk stays zero in acc, which is silence. Its end syncs run here, on the device
        // thread, with the device lock held.
        const size_t got = c.source->render(d.decoded.data(), frames);
        c.position += got;
        const int16_t* in = d.decoded.data();
        for (size_t i = 0; i < 2 * got; ++i) acc[i] += in[i];
        if (got < frames) {
            c.playing = false;
            c.at_end = true;
            run_end_syncs(c);
        }
    }
    const float target = static_cast<float>(g_volume.load(std::memory_order_relaxed)) / 100.0f;
    const float start = d.gain;
    // The gain moves linearly across the chunk. Example: going from 1.0 to a target of 0.5 over 4
    // frames gives a step of -0.125, so the frames get gains of 0.875, 0.75, 0.625 and 0.5.
    const float step = (target - start) / static_cast<float>(frames);
    for (size_t f = 0; f < frames; ++f) {
        // The last frame takes the exact target rather than start + step * frames, so float
        // rounding cannot leave the next chunk starting slightly off.
        const float g = (f + 1 == frames) ? target : start + step * static_cast<float>(f + 1);
        for (int k = 0; k < 2; ++k) {
            const long v = std::lrintf(static_cast<float>(acc[2 * f + k]) * g);
            // Values beyond the int16 range are clipped instead of wrapping. For example, two
            // full-scale channels summing to 40000 at gain 1 come out as 32767.
            out[2 * f + k] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
    }
    d.gain = target;
}

channel* find_channel(audio_handle h) {
    // Handle 0 marks a free slot, so it must never match, even though free slots do hold 0.
    if (h == 0) return nullptr;
    for (channel& c : g_mixer.channels)
        if (c.handle == h) return &c;
    return nullptr;
}

// Reads bytes [offset, offset + length) of a data file; false with the error set.
bool read_slice(const char* name, uint64_t offset, uint64_t length, std::string& bytes) {
    // A length of 0, or one that runs past the end, means up to the end of the file. Example: in a
    // 1000-byte file, offset 200 with length 0 or 5000 gives bytes 200 to 999, which is 800 bytes.
    // An offset equal to the size gives an empty slice.
    if (!name) return fail(AUDIO_ERROR_PARAM, "no file name");
    try {
        if (!read_data_file(name, bytes)) return fail(AUDIO_ERROR_FILE_OPEN, std::string("cannot open ") + name);
        if (offset > bytes.size()) return fail(AUDIO_ERROR_PARAM, "offset past the end of the file");
        const uint64_t left = bytes.size() - offset;
        bytes = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length == 0 || length > left ? left : length));
    } catch (const std::bad_alloc&) {
        return fail(AUDIO_ERROR_MEMORY, "out of memory reading the file");
    }
    return true;
}

using opener = std::unique_ptr<audio_source> (*)(std::string, int, open_failure&);

// The file is read and the decoder opened before the device lock is taken, so the device thread is
// held only while a slot is claimed. If every slot is taken, the opened source is destroyed when
// `source` goes out of scope.
audio_handle create_channel(const char* name, uint64_t offset, uint64_t length, bool is_module, opener open) {
    if (!g_mixer.open) return fail_handle(AUDIO_ERROR_NOT_INIT, "the device is not open");
    std::string bytes;
    if (!read_slice(name, offset, length, bytes)) return 0;
    open_failure why;
    std::unique_ptr<audio_source> source = open(std::move(bytes), g_mixer.rate, why);
    if (!source) {
        // Failures that ask to be announced are also printed to stdout, with the file name.
        if (why.announce) {
            std::printf("%s: %s\n", why.reason.c_str(), name);
            std::fflush(stdout);
        }
        return fail_handle(why.code, why.reason);
    }
    audio_handle h = 0;
    device_lock();
    for (channel& c : g_mixer.channels) {
        if (c.handle) continue;
        // The whole slot is reset first, so nothing from a previous occupant survives, such as
        // playing, at_end, position or syncs.
        c = channel{};
        c.handle = h = new_handle();
        c.is_module = is_module;
        c.source = std::move(source);
        break;
    }
    device_unlock();
    if (!h) return fail_handle(AUDIO_ERROR_MEMORY, "no free channel");
    succeed();
    return h;
}

// Common part of the two play calls, with the checks done.
bool play(channel& c, bool restart) {
    // A restart, or a channel left at its end, goes back to frame 0 first. If that seek fails, the
    // channel stays stopped and at_end is cleared anyway.
    device_lock();
    bool ok = true;
    if (restart || c.at_end) {
        ok = c.source->seek_frame(0);
        c.at_end = false;
        if (ok) c.position = 0;
    }
    c.playing = ok;
    if (ok) {
        // The heard lock is taken inside the device lock, the same order mixer_render uses, since
        // mixer_render runs with the device lock held. The clock restarts at this call's wall
        // time, and the next frame mixed is marked as the music's first.
        std::lock_guard<std::mutex> heard(g_heard.lock);
        g_heard.clock.play(wall_seconds());
        g_heard.played = true;
        g_heard.music_pending = true;
    }
    device_unlock();
    if (!ok) return fail(AUDIO_ERROR_UNKNOWN, "the decoder cannot return to the start");
    return succeed();
}

channel* checked_channel(audio_handle h) {
    if (!g_mixer.open) {
        fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
        return nullptr;
    }
    channel* c = find_channel(h);
    if (!c) fail(AUDIO_ERROR_HANDLE, "no such stream or module");
    return c;
}

}  // namespace

// succeed and fail record the outcome of the latest call, for audio_error_code and
// audio_error_text. fail returns false so callers can return its result directly.
bool succeed() {
    g_error = AUDIO_OK;
    g_error_text.clear();
    return true;
}

bool fail(int code, std::string text) {
    g_error = code;
    g_error_text = std::move(text);
    return false;
}

// The shell's counter ticks divided by its frequency give seconds.
double wall_seconds() { return static_cast<double>(counter()) / static_cast<double>(counter_frequency()); }

void device_reports(bool reports) {
    std::lock_guard<std::mutex> heard(g_heard.lock);
    g_heard.reports = reports;
}

void device_report(const audio_clock::report& r) {
    std::lock_guard<std::mutex> heard(g_heard.lock);
    g_heard.clock.device_report(r);
}

// If allocation fails, the buffers are left empty and open stays false, so every audio call keeps
// reporting AUDIO_ERROR_NOT_INIT.
bool mixer_open(int rate, size_t chunk_frames) {
    try {
        g_mixer.chunk_frames = chunk_frames;
        g_mixer.decoded.assign(2 * chunk_frames, 0);
        g_mixer.mixed.assign(2 * chunk_frames, 0);
    } catch (const std::bad_alloc&) {
        g_mixer.decoded = {};
        g_mixer.mixed = {};
        return fail(AUDIO_ERROR_MEMORY, "out of memory");
    }
    g_mixer.rate = rate;
    g_mixer.gain = 1.0f;
    g_mixer.started = false;
    g_volume.store(100);
    {
        std::lock_guard<std::mutex> heard(g_heard.lock);
        // A fresh clock at the device's rate drops any placement from a previous device, and the
        // frame count starts again at 0, matching what the device side reports from now on.
        g_heard.clock = audio_clock(rate);
        g_heard.played = g_heard.music_pending = false;
        g_heard.mixed = 0;
    }
    g_mixer.open = true;
    return true;
}

bool mixer_is_open() { return g_mixer.open; }

void mixer_started() { g_mixer.started = true; }

void mixer_close() {
    // open is cleared first, so calls made during the teardown already fail. Resetting the
    // channels destroys their sources.
    g_mixer.open = false;
    device_reports(false);
    g_mixer.started = false;
    for (channel& c : g_mixer.channels) c = channel{};
    g_mixer.decoded = {};
    g_mixer.mixed = {};
    g_mixer.chunk_frames = 0;
}

void mixer_render(int16_t* out, size_t frames) {
    {
        std::lock_guard<std::mutex> heard(g_heard.lock);
        // The music's first frame is the number of frames handed out before this call. Example: if
        // 4096 frames have been rendered when play is called, the clock gets music_at(4096), and
        // mixed then becomes 4096 + frames.
        if (g_heard.music_pending) g_heard.clock.music_at(g_heard.mixed);
        g_heard.music_pending = false;
        g_heard.mixed += static_cast<int64_t>(frames);
    }
    while (frames > 0) {
        // Larger requests are split into chunk-sized pieces. Example: 1000 frames with a chunk of
        // 256 mixes 256, 256, 256 and then 232. A volume change therefore glides over one piece.
        const size_t n = frames < g_mixer.chunk_frames ? frames : g_mixer.chunk_frames;
        mix_chunk(out, n);
        out += 2 * n;
        frames -= n;
    }
}

bool mixer_playing() {
    for (const channel& c : g_mixer.channels)
        if (c.handle && c.playing) return true;
    return false;
}

}  // namespace audio_detail

using namespace audio_detail;

uint32_t audio_version() { return AUDIO_VERSION; }
int audio_error_code() { return g_error; }
const char* audio_error_text() { return g_error_text.c_str(); }

// The trailing flags are ignored. Streams are decoded as MP3.
audio_handle audio_stream_from_file(const char* name, uint64_t offset, uint64_t length, uint32_t) {
    return create_channel(name, offset, length, false, audio_detail::open_mp3);
}

audio_handle audio_load_module(const char* name, uint64_t offset, uint64_t length, uint32_t) {
    return create_channel(name, offset, length, true, audio_detail::open_module);
}

audio_handle audio_set_end_sync(audio_handle channel_handle, uint32_t type, uint64_t, audio_sync_proc proc,
                                void* user) {
    channel* c = checked_channel(channel_handle);
    if (!c) return 0;
    // Only end syncs are kept. The 64-bit parameter is ignored.
    if (type != SYNC_END || !proc) return fail_handle(AUDIO_ERROR_PARAM, "only end syncs (type 2) with a procedure");
    audio_handle h = 0;
    device_lock();
    for (sync_slot& s : c->syncs) {
        if (s.handle) continue;
        // A sync's handle comes from the same counter as the channels, so a sync handle never
        // matches a live channel handle until the counter wraps.
        s.handle = h = new_handle();
        s.proc = proc;
        s.user = user;
        break;
    }
    device_unlock();
    if (!h) return fail_handle(AUDIO_ERROR_MEMORY, "no free sync slot on the channel");
    succeed();
    return h;
}

bool audio_play_stream(audio_handle stream, bool restart, uint32_t) {
    channel* c = checked_channel(stream);
    if (!c) return false;
    if (c->is_module) return fail(AUDIO_ERROR_HANDLE, "the handle is a module, not a stream");
    return play(*c, restart);
}

bool audio_play_module(audio_handle module, uint32_t position, int, bool) {
    channel* c = checked_channel(module);
    if (!c) return false;
    if (!c->is_module) return fail(AUDIO_ERROR_HANDLE, "the handle is a stream, not a module");
    // Modules start only where they stand, or from 0 if they had ended, because play is called
    // without restart.
    if (position != 0) return fail(AUDIO_ERROR_PARAM, "position must be 0");
    return play(*c, false);
}

bool audio_seek_seconds(audio_handle channel_handle, double seconds) {
    channel* c = checked_channel(channel_handle);
    if (!c) return false;
    if (!std::isfinite(seconds) || seconds < 0.0) return fail(AUDIO_ERROR_PARAM, "seconds out of range");
    // The time becomes a whole frame at the source's own rate, clamped to its length. Example: 2.5
    // s at 44100 gives frame 110250. Any time past the end seeks to length.
    const double frame = std::floor(seconds * c->source->rate());
    const uint64_t length = c->source->length_frames();
    const uint64_t target = frame >= static_cast<double>(length) ? length : static_cast<uint64_t>(frame);
    device_lock();
    const bool ok = c->source->seek_frame(target);
    c->at_end = false;  // a channel at its end after the seek ends (and syncs) when played
    if (ok) c->position = target;
    device_unlock();
    return ok ? succeed() : fail(AUDIO_ERROR_UNKNOWN, "the decoder cannot seek");
}

bool audio_pause_channel(audio_handle channel_handle) {
    channel* c = checked_channel(channel_handle);
    if (!c) return false;
    device_lock();
    c->playing = false;
    // The queued output is dropped only when nothing else plays. The drop happens after unlocking,
    // because device_drop_queued is called without the device lock.
    const bool silent = !mixer_playing();
    device_unlock();
    if (silent) device_drop_queued();
    return succeed();
}

double audio_position_seconds(audio_handle channel_handle) {
    channel* c = checked_channel(channel_handle);
    // -1 signals a failure, since a real position is never negative.
    if (!c) return -1.0;
    device_lock();
    // Read under the lock, because the device thread advances position while mixing.
    const double seconds = static_cast<double>(c->position) / c->source->rate();
    device_unlock();
    succeed();
    return seconds;
}

bool audio_channel_active(audio_handle channel_handle) {
    channel* c = checked_channel(channel_handle);
    if (!c) return false;
    device_lock();
    const bool active = c->playing;
    device_unlock();
    succeed();
    return active;
}

bool audio_set_volume(int volume) {
    if (!g_mixer.open) return fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
    if (volume < 0 || volume > 100) return fail(AUDIO_ERROR_PARAM, "volume out of 0...100");
    g_volume.store(volume, std::memory_order_relaxed);
    // Before output starts, there is no earlier chunk to glide from, so the first chunk plays at
    // the new volume straight away.
    if (!g_mixer.started) g_mixer.gain = static_cast<float>(volume) / 100.0f;  // nothing to glide from yet
    return succeed();
}

bool audio_heard_seconds(double& seconds) {
    if (!g_mixer.open) return false;
    std::lock_guard<std::mutex> heard(g_heard.lock);
    // Returns false when the device side cannot report or nothing has been played since the device
    // opened. The caller then keeps its own clock.
    if (!g_heard.reports || !g_heard.played) return false;
    seconds = g_heard.clock.seconds(wall_seconds());
    return true;
}

int audio_volume() {
    if (!g_mixer.open) {
        fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
        return -1;
    }
    succeed();
    return g_volume.load(std::memory_order_relaxed);
}

bool audio_decode_file(const char* name, double start_seconds, std::vector<int16_t>& samples, int& rate,
                       std::string& reason) {
    if (!name) {
        reason = "no file name";
        return false;
    }
    if (!std::isfinite(start_seconds) || start_seconds < 0.0) {
        reason = "start seconds out of range";
        return false;
    }
    try {
        std::string bytes;
        if (!read_data_file(name, bytes)) {
            reason = std::string("cannot open ") + name;
            return false;
        }
        open_failure mp3_why, module_why;
        // The MP3 attempt gets its own copy of the bytes, because its parameter is taken by value.
        // That leaves the bytes intact for the module attempt, which takes them by move at
        // MODULE_DECODE_RATE.
        std::unique_ptr<audio_source> source = audio_detail::open_mp3(bytes, 0, mp3_why);
        if (!source)
            source = audio_detail::open_module(std::move(bytes), audio_detail::MODULE_DECODE_RATE, module_why);
        if (!source) {
            reason = "not MP3 (" + mp3_why.reason + ") and not a module (" + module_why.reason + ")";
            return false;
        }
        rate = source->rate();
        const uint64_t length = source->length_frames();
        const double first = std::floor(start_seconds * rate);
        // The start frame is clamped to the length, as in audio_seek_seconds. A start past the end
        // yields an empty sample vector and still counts as success.
        const uint64_t start = first >= static_cast<double>(length) ? length : static_cast<uint64_t>(first);
        if (!source->seek_frame(start)) {
            reason = "the decoder cannot seek";
            return false;
        }
        samples.clear();
        // Reserves room for the expected frames plus one block, because a decoder may give
        // slightly more than length_frames.
        samples.reserve(2 * (length - start) + 2 * 4096);
        constexpr size_t BLOCK = 4096;
        int16_t block[2 * BLOCK];
        for (;;) {
            // Blocks are appended until one comes back short, which marks the source's end. A
            // final block of 0 frames appends nothing.
            const size_t n = source->render(block, BLOCK);
            samples.insert(samples.end(), block, block + 2 * n);
            if (n < BLOCK) break;
        }
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
        return false;
    }
    return true;
}

}  // namespace platform
