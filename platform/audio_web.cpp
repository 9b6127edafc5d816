// The audio layer in a web page: MP3 through the browser's own decoder and
// Web Audio (platform/audio_web.js). Modules are not played here: a file that
// is no MP3 is refused with a message saying so.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_clock.h"
#include "platform/data_files.h"
#include "platform/window.h"

namespace platform {

namespace {

// One end callback as audio_set_end_sync registered it: the channel it watches, its own handle
// (given back to the caller), and the proc and user pointer that web_audio_channel_ended passes
// back.
struct end_sync {
    audio_handle channel;
    audio_handle sync;
    audio_sync_proc proc;
    void* user;
};

bool g_open = false;
bool g_started = false;
int g_error = AUDIO_OK;
std::string g_error_text;
int g_volume = 100;
// Channels and syncs draw from this one counter, so a sync handle never equals a channel handle;
// it starts at 1 because 0 is what the calls return on failure.
audio_handle g_next_handle = 1;
std::vector<audio_handle> g_channels;
std::vector<end_sync> g_syncs;
// The heard clock, fed with what the context says is at the speakers: context
// seconds counted as frames at a nominal rate.
constexpr int CONTEXT_RATE = 48000;
audio_clock g_clock(CONTEXT_RATE);
// Set by the first audio_play_stream; until then audio_heard_seconds returns false.
bool g_played = false;

double wall_seconds() { return static_cast<double>(counter()) / static_cast<double>(counter_frequency()); }
// Truncates toward zero: 2.5 s of context time gives 120000 frames.
int64_t context_frames(double seconds) { return static_cast<int64_t>(seconds * CONTEXT_RATE); }

// Returns false so a call can end with `return fail(...), 0;` and return another value with the
// error already set.
bool fail(int code, const std::string& text = {}) {
    g_error = code;
    g_error_text = text;
    return false;
}
void succeed() {
    g_error = AUDIO_OK;
    g_error_text.clear();
}
// A linear search; handles leave the list only when audio_release clears it.
bool known(audio_handle h) {
    for (audio_handle c : g_channels)
        if (c == h) return true;
    return false;
}

// An MP3 file opens with an ID3v2 tag or an MPEG audio frame header.
bool looks_like_mp3(const std::string& b) {
    // Only the first bytes are checked; whether the rest decodes is the browser's decision.
    if (b.size() >= 3 && b.compare(0, 3, "ID3") == 0) return true;
    // 0xFF followed by the top three bits set is the MPEG frame sync: 0xFF 0xFB passes, since 0xFB
    // & 0xE0 is 0xE0.
    return b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0;
}

}  // namespace

}  // namespace platform

// Called by the page when a channel's source has played to its end.
extern "C" EMSCRIPTEN_KEEPALIVE void web_audio_channel_ended(uint32_t channel) {
    // Each sync on that channel runs, in the order registered, with 0 as its data argument.
    for (const platform::end_sync& s : platform::g_syncs)
        if (s.channel == channel) s.proc(s.sync, channel, 0, s.user);
}

namespace platform {

uint32_t audio_version() { return AUDIO_VERSION; }
int audio_error_code() { return g_error; }
const char* audio_error_text() { return g_error_text.c_str(); }

bool audio_open_device(int device, int frequency, uint32_t flags) {
    if (g_open) return fail(AUDIO_ERROR_ALREADY);
    // The frequency is only range-checked here and is not passed to the page.
    if (device < -1 || frequency < 8000 || frequency > 192000 || flags != 0) return fail(AUDIO_ERROR_PARAM);
    if (!EM_ASM_INT({ return Module.showAudio.open(); })) return fail(AUDIO_ERROR_DRIVER, "this browser has no Web Audio");
    g_open = true;
    // Each open starts at full volume, on both sides.
    g_volume = 100;
    EM_ASM({ Module.showAudio.volume(1.0); });
    succeed();
    return true;
}

audio_handle audio_stream_from_file(const char* name, uint64_t offset, uint64_t length, uint32_t) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT), 0;
    std::string bytes;
    if (!name || !read_data_file(name, bytes)) return fail(AUDIO_ERROR_FILE_OPEN), 0;
    // An offset equal to the size leaves an empty string, which looks_like_mp3 then refuses.
    if (offset > bytes.size()) return fail(AUDIO_ERROR_PARAM), 0;
    // A length of 0 means to the end; a length past the end is cut short by substr.
    bytes = bytes.substr(offset, length == 0 ? std::string::npos : length);
    if (!looks_like_mp3(bytes)) return fail(AUDIO_ERROR_FILE_FORMAT, "not an MP3 file"), 0;
    const audio_handle h = g_next_handle++;
    // HEAPU8.slice copies the bytes into the page, so the local string may go when this returns.
    EM_ASM({ Module.showAudio.load($0, HEAPU8.slice($1, $1 + $2)); }, h, bytes.data(), bytes.size());
    g_channels.push_back(h);
    succeed();
    return h;
}

audio_handle audio_load_module(const char* name, uint64_t, uint64_t, uint32_t) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT), 0;
    std::printf("Module music is not played in the browser: %s\n", name ? name : "(null)");
    std::fflush(stdout);
    return fail(AUDIO_ERROR_FILE_FORMAT, "module music is not played in the browser"), 0;
}

audio_handle audio_set_end_sync(audio_handle channel, uint32_t type, uint64_t, audio_sync_proc proc, void* user) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT), 0;
    if (!known(channel)) return fail(AUDIO_ERROR_HANDLE), 0;
    // Only type 2 is accepted here.
    if (type != 2 || !proc) return fail(AUDIO_ERROR_PARAM), 0;
    const audio_handle sync = g_next_handle++;
    g_syncs.push_back({channel, sync, proc, user});
    succeed();
    return sync;
}

bool audio_start() {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    g_started = true;
    succeed();
    return true;
}

bool audio_play_stream(audio_handle stream, bool restart, uint32_t) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    if (!known(stream)) return fail(AUDIO_ERROR_HANDLE);
    EM_ASM({ Module.showAudio.play($0, $1); }, stream, restart ? 1 : 0);
    // The heard clock starts from the wall time of the request; the page's reports later move it
    // to what is heard.
    g_clock.play(wall_seconds());
    g_played = true;
    succeed();
    return true;
}

bool audio_heard_seconds(double& seconds) {
    if (!g_open || !g_played) return false;
    // The page writes the three doubles straight into this array: $0 is a byte address, so $0 >> 3
    // indexes HEAPF64.
    double heard[3];  // context time at the speakers, its page time (ms), the music's first sample's context time
    const int said = EM_ASM_INT({
        var h = Module.showAudio.heard();
        if (!h) return 0;
        for (var i = 0; i < 3; ++i) HEAPF64[($0 >> 3) + i] = h[i];
        return 1;
    }, heard);
    if (said) {
        const int64_t at_speakers = context_frames(heard[0]);
        g_clock.music_at(context_frames(heard[2]));
        // Page time is in milliseconds, hence the division; queued and played are both the frame
        // at the speakers, with no extra latency.
        g_clock.device_report({heard[1] / 1000.0, at_speakers, at_speakers, 0.0});
    }
    // When the page had nothing to say, the clock still answers from wall time.
    seconds = g_clock.seconds(wall_seconds());
    return true;
}

bool audio_play_module(audio_handle, uint32_t, int, bool) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    // Modules never load in the browser, so any handle given here is unknown.
    return fail(AUDIO_ERROR_HANDLE);
}

bool audio_seek_seconds(audio_handle channel, double seconds) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    if (!known(channel)) return fail(AUDIO_ERROR_HANDLE);
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) return fail(AUDIO_ERROR_PARAM);
    EM_ASM({ Module.showAudio.seek($0, $1); }, channel, seconds);
    succeed();
    return true;
}

// The page does not hear of output devices coming and going: the browser
// moves the sound to whatever device is there.
uint32_t audio_device_id() { return 0; }
bool audio_device_removed(uint32_t) { return false; }

bool audio_pause_channel(audio_handle channel) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    if (!known(channel)) return fail(AUDIO_ERROR_HANDLE);
    EM_ASM({ Module.showAudio.pause($0); }, channel);
    succeed();
    return true;
}

double audio_position_seconds(audio_handle channel) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT), -1.0;
    if (!known(channel)) return fail(AUDIO_ERROR_HANDLE), -1.0;
    succeed();
    return EM_ASM_DOUBLE({ return Module.showAudio.position($0); }, channel);
}

bool audio_channel_active(audio_handle channel) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    if (!known(channel)) return fail(AUDIO_ERROR_HANDLE);
    succeed();
    return EM_ASM_INT({ return Module.showAudio.active($0); }, channel) != 0;
}

bool audio_set_volume(int volume) {
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT);
    if (volume < 0 || volume > 100) return fail(AUDIO_ERROR_PARAM);
    g_volume = volume;
    // The page takes a gain from 0 to 1: 50 becomes 0.5.
    EM_ASM({ Module.showAudio.volume($0 / 100); }, volume);
    succeed();
    return true;
}

int audio_volume() {
    // -1 is the sign of a closed device; the error code tells why.
    if (!g_open) return fail(AUDIO_ERROR_NOT_INIT), -1;
    return g_volume;
}

void audio_release() {
    // Channels and syncs are forgotten, but g_next_handle keeps counting, so handles from before a
    // release are not handed out again.
    if (g_open) EM_ASM({ Module.showAudio.release(); });
    g_open = false;
    g_started = false;
    g_played = false;
    g_channels.clear();
    g_syncs.clear();
}

// Always false: no decoder runs on this side of the page.
bool audio_decode_file(const char*, double, std::vector<int16_t>&, int&, std::string& reason) {
    reason = "offline decoding is not available in the browser";
    return false;
}

}  // namespace platform
