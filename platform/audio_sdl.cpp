// SDL2 backend of the audio calls: the output device, the channel table, the
// mixer that runs in SDL's audio callback, the volume, the end syncs and the
// play state. Decoders come from audio_mp3.cpp and audio_module.cpp.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/data_files.h"

namespace platform {
namespace {

using audio_detail::audio_source;
using audio_detail::open_failure;

constexpr size_t MAX_CHANNELS = 16;
constexpr size_t MAX_SYNCS = 8;  // per channel
constexpr uint32_t SYNC_END = 2;

struct sync_slot {
    audio_handle handle = 0;  // 0: free
    audio_sync_proc proc = nullptr;
    void* user = nullptr;
};

// A stream or module. The slot is free while handle is 0. Everything here is
// read by the audio callback and changed by the shell's thread only with the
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

struct device_state {
    SDL_AudioDeviceID id = 0;  // 0: not open
    int rate = 0;
    size_t chunk_frames = 0;      // what the mixing buffers hold
    std::vector<int16_t> decoded;  // one channel's frames for a chunk
    std::vector<int32_t> mixed;    // the sum of the channels for a chunk
    std::array<channel, MAX_CHANNELS> channels;
    float gain = 1.0f;     // the gain the last chunk ended on (set by the shell's thread only before start)
    bool started = false;  // audio_start has unpaused the device
};

device_state g_device;
// g_device.id for other threads, and whether that device was reported removed.
std::atomic<uint32_t> g_open_id{0};
bool g_device_removed = false;
std::atomic<int> g_volume{100};
audio_handle g_next_handle = 1;
int g_error = AUDIO_OK;
std::string g_error_text;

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

// fail() for the calls that return a handle or a pointer.
audio_handle fail_handle(int code, std::string text) {
    fail(code, std::move(text));
    return 0;
}

audio_handle new_handle() {
    audio_handle h = g_next_handle++;
    if (g_next_handle == 0) g_next_handle = 1;
    return h;
}

// The largest power-of-two buffer of at most 1024 frames that lasts no more than 24 ms
// (1024 frames, 23.2 ms, at 44100 Hz).
Uint16 device_buffer_frames(int frequency) {
    Uint16 frames = 1024;
    while (frames > 64 && frames * 1000 > frequency * 24) frames /= 2;
    return frames;
}

// Runs the end syncs of a channel that has just reached its end (audio thread).
void run_end_syncs(const channel& c) {
    for (const sync_slot& s : c.syncs)
        if (s.handle) s.proc(s.handle, c.handle, 0, s.user);
}

// Mixes `frames` frames (at most chunk_frames) of every playing channel into out,
// with the volume glided from the previous chunk's gain to the current one.
void mix_chunk(int16_t* out, size_t frames) {
    device_state& d = g_device;
    int32_t* acc = d.mixed.data();
    std::fill(acc, acc + 2 * frames, 0);
    for (channel& c : d.channels) {
        if (!c.handle || !c.playing) continue;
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
    const float step = (target - start) / static_cast<float>(frames);
    for (size_t f = 0; f < frames; ++f) {
        const float g = (f + 1 == frames) ? target : start + step * static_cast<float>(f + 1);
        for (int k = 0; k < 2; ++k) {
            const long v = std::lrintf(static_cast<float>(acc[2 * f + k]) * g);
            out[2 * f + k] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
    }
    d.gain = target;
}

// SDL's audio callback; SDL holds the device lock while it runs.
void SDLCALL audio_callback(void*, Uint8* stream, int len) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    size_t frames = static_cast<size_t>(len) / 4;
    while (frames > 0) {
        const size_t n = frames < g_device.chunk_frames ? frames : g_device.chunk_frames;
        mix_chunk(out, n);
        out += 2 * n;
        frames -= n;
    }
}

channel* find_channel(audio_handle h) {
    if (h == 0) return nullptr;
    for (channel& c : g_device.channels)
        if (c.handle == h) return &c;
    return nullptr;
}

// Reads bytes [offset, offset + length) of a data file; false with the error set.
bool read_slice(const char* name, uint64_t offset, uint64_t length, std::string& bytes) {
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

audio_handle create_channel(const char* name, uint64_t offset, uint64_t length, bool is_module, opener open) {
    if (!g_device.id) return fail_handle(AUDIO_ERROR_NOT_INIT, "the device is not open");
    std::string bytes;
    if (!read_slice(name, offset, length, bytes)) return 0;
    open_failure why;
    std::unique_ptr<audio_source> source = open(std::move(bytes), g_device.rate, why);
    if (!source) return fail_handle(why.code, why.reason);
    audio_handle h = 0;
    SDL_LockAudioDevice(g_device.id);
    for (channel& c : g_device.channels) {
        if (c.handle) continue;
        c = channel{};
        c.handle = h = new_handle();
        c.is_module = is_module;
        c.source = std::move(source);
        break;
    }
    SDL_UnlockAudioDevice(g_device.id);
    if (!h) return fail_handle(AUDIO_ERROR_MEMORY, "no free channel");
    succeed();
    return h;
}

// Common part of the two play calls, with the checks done.
bool play(channel& c, bool restart) {
    SDL_LockAudioDevice(g_device.id);
    bool ok = true;
    if (restart || c.at_end) {
        ok = c.source->seek_frame(0);
        c.at_end = false;
        if (ok) c.position = 0;
    }
    c.playing = ok;
    SDL_UnlockAudioDevice(g_device.id);
    return ok ? succeed() : fail(AUDIO_ERROR_UNKNOWN, "the decoder cannot return to the start");
}

channel* checked_channel(audio_handle h) {
    if (!g_device.id) {
        fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
        return nullptr;
    }
    channel* c = find_channel(h);
    if (!c) fail(AUDIO_ERROR_HANDLE, "no such stream or module");
    return c;
}

}  // namespace

uint32_t audio_version() { return AUDIO_VERSION; }
int audio_error_code() { return g_error; }
const char* audio_error_text() { return g_error_text.c_str(); }

bool audio_open_device(int device, int frequency, uint32_t flags) {
    if (g_device.id) return fail(AUDIO_ERROR_ALREADY, "the device is already open");
    if (flags != 0 || frequency < 8000 || frequency > 192000 || device == 0 || device < -1)
        return fail(AUDIO_ERROR_PARAM, "device, frequency or flags out of range");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(AUDIO_ERROR_DRIVER, SDL_GetError());
    const char* device_name = nullptr;
    if (device >= 1) {
        device_name = SDL_GetAudioDeviceName(device - 1, 0);
        if (!device_name) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return fail(AUDIO_ERROR_PARAM, "no such output device");
        }
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = device_buffer_frames(frequency);
    want.callback = audio_callback;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the
    // mixer always runs at the rate and format asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(device_name, 0, &want, &have, 0);
    if (id == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(AUDIO_ERROR_DRIVER, reason);
    }
    try {
        g_device.chunk_frames = have.samples ? have.samples : want.samples;
        g_device.decoded.assign(2 * g_device.chunk_frames, 0);
        g_device.mixed.assign(2 * g_device.chunk_frames, 0);
    } catch (const std::bad_alloc&) {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(AUDIO_ERROR_MEMORY, "out of memory");
    }
    g_device.rate = frequency;
    g_device.gain = 1.0f;
    g_device.started = false;
    g_volume.store(100);
    g_device.id = id;  // the callback runs only after audio_start unpauses the device
    g_open_id.store(id);
    g_device_removed = false;
    return succeed();
}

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
    if (type != SYNC_END || !proc) return fail_handle(AUDIO_ERROR_PARAM, "only end syncs (type 2) with a procedure");
    audio_handle h = 0;
    SDL_LockAudioDevice(g_device.id);
    for (sync_slot& s : c->syncs) {
        if (s.handle) continue;
        s.handle = h = new_handle();
        s.proc = proc;
        s.user = user;
        break;
    }
    SDL_UnlockAudioDevice(g_device.id);
    if (!h) return fail_handle(AUDIO_ERROR_MEMORY, "no free sync slot on the channel");
    succeed();
    return h;
}

bool audio_start() {
    if (!g_device.id) return fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
    SDL_PauseAudioDevice(g_device.id, 0);
    g_device.started = true;
    if (SDL_GetAudioDeviceStatus(g_device.id) != SDL_AUDIO_PLAYING)
        return fail(AUDIO_ERROR_START, "the device does not play");
    return succeed();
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
    if (position != 0) return fail(AUDIO_ERROR_PARAM, "position must be 0");
    return play(*c, false);
}

bool audio_seek_seconds(audio_handle channel_handle, double seconds) {
    channel* c = checked_channel(channel_handle);
    if (!c) return false;
    if (!std::isfinite(seconds) || seconds < 0.0) return fail(AUDIO_ERROR_PARAM, "seconds out of range");
    const double frame = std::floor(seconds * c->source->rate());
    const uint64_t length = c->source->length_frames();
    const uint64_t target = frame >= static_cast<double>(length) ? length : static_cast<uint64_t>(frame);
    SDL_LockAudioDevice(g_device.id);
    const bool ok = c->source->seek_frame(target);
    c->at_end = false;  // a channel at its end after the seek ends (and syncs) when played
    if (ok) c->position = target;
    SDL_UnlockAudioDevice(g_device.id);
    return ok ? succeed() : fail(AUDIO_ERROR_UNKNOWN, "the decoder cannot seek");
}

bool audio_pause_channel(audio_handle channel_handle) {
    channel* c = checked_channel(channel_handle);
    if (!c) return false;
    SDL_LockAudioDevice(g_device.id);
    c->playing = false;
    SDL_UnlockAudioDevice(g_device.id);
    return succeed();
}

double audio_position_seconds(audio_handle channel_handle) {
    channel* c = checked_channel(channel_handle);
    if (!c) return -1.0;
    SDL_LockAudioDevice(g_device.id);
    const double seconds = static_cast<double>(c->position) / c->source->rate();
    SDL_UnlockAudioDevice(g_device.id);
    succeed();
    return seconds;
}

bool audio_channel_active(audio_handle channel_handle) {
    channel* c = checked_channel(channel_handle);
    if (!c) return false;
    SDL_LockAudioDevice(g_device.id);
    const bool active = c->playing;
    SDL_UnlockAudioDevice(g_device.id);
    succeed();
    return active;
}

bool audio_set_volume(int volume) {
    if (!g_device.id) return fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
    if (volume < 0 || volume > 100) return fail(AUDIO_ERROR_PARAM, "volume out of 0...100");
    g_volume.store(volume, std::memory_order_relaxed);
    if (!g_device.started) g_device.gain = static_cast<float>(volume) / 100.0f;  // nothing to glide from yet
    return succeed();
}

int audio_volume() {
    if (!g_device.id) {
        fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
        return -1;
    }
    succeed();
    return g_volume.load(std::memory_order_relaxed);
}

uint32_t audio_device_id() { return g_open_id.load(); }

bool audio_device_removed(uint32_t device_id) {
    if (!g_device.id || device_id != g_device.id || g_device_removed) return false;
    g_device_removed = true;
    return true;
}

void audio_release() {
    if (g_device.id) {
        SDL_CloseAudioDevice(g_device.id);  // stops the callback for good
        g_device.id = 0;
        g_open_id.store(0);
        g_device.started = false;
        for (channel& c : g_device.channels) c = channel{};
        g_device.decoded = {};
        g_device.mixed = {};
        g_device.chunk_frames = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    succeed();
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
        const uint64_t start = first >= static_cast<double>(length) ? length : static_cast<uint64_t>(first);
        if (!source->seek_frame(start)) {
            reason = "the decoder cannot seek";
            return false;
        }
        samples.clear();
        samples.reserve(2 * (length - start) + 2 * 4096);
        constexpr size_t BLOCK = 4096;
        int16_t block[2 * BLOCK];
        for (;;) {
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
