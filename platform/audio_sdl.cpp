// Desktop device side of the audio calls: the output device, SDL's audio
// callback pulling from the mixer (audio_mixer.cpp), start, release and the
// removal of the device. With no SDL_AUDIODRIVER asked for and a PulseAudio
// server that answers, the device is a PulseAudio stream of our own instead
// (audio_pulse.cpp), which says when its samples are heard.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/audio_pulse.h"

namespace platform {
namespace {

using audio_detail::fail;
using audio_detail::succeed;

SDL_AudioDeviceID g_id = 0;  // 0: not open
// g_id for other threads, and whether that device was reported removed.
std::atomic<uint32_t> g_open_id{0};
bool g_device_removed = false;

// The largest power-of-two buffer of at most 1024 frames that lasts no more than 24 ms
// (1024 frames, 23.2 ms, at 44100 Hz).
Uint16 device_buffer_frames(int frequency) {
    Uint16 frames = 1024;
    while (frames > 64 && frames * 1000 > frequency * 24) frames /= 2;
    return frames;
}

// SDL's audio callback; SDL holds the device lock while it runs.
void SDLCALL audio_callback(void*, Uint8* stream, int len) {
    audio_detail::mixer_render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

}  // namespace

namespace audio_detail {
void device_lock() {
    if (audio_pulse::is_open())
        audio_pulse::lock();
    else
        SDL_LockAudioDevice(g_id);
}
void device_unlock() {
    if (audio_pulse::is_open())
        audio_pulse::unlock();
    else
        SDL_UnlockAudioDevice(g_id);
}
// SDL's own queue is a buffer of at most 24 ms: left to play out.
void device_drop_queued() {
    if (audio_pulse::is_open()) audio_pulse::drop_queued();
}
}  // namespace audio_detail

bool audio_open_device(int device, int frequency, uint32_t flags) {
    if (g_id || audio_pulse::is_open()) return fail(AUDIO_ERROR_ALREADY, "the device is already open");
    if (flags != 0 || frequency < 8000 || frequency > 192000 || device == 0 || device < -1)
        return fail(AUDIO_ERROR_PARAM, "device, frequency or flags out of range");
    // The default output, no SDL driver named: our own PulseAudio stream when
    // a server answers (else SDL picks its driver as always).
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::string pulse_why;
    if (device == -1 && (!driver || !*driver) && audio_pulse::open(frequency, pulse_why)) {
        g_open_id.store(audio_pulse::id());
        g_device_removed = false;
        return succeed();
    }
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
    // mixer always runs at the rate and format asked for. SDL cannot say when
    // what it plays is heard: the caller keeps its own clock.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(device_name, 0, &want, &have, 0);
    if (id == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(AUDIO_ERROR_DRIVER, reason);
    }
    if (!audio_detail::mixer_open(frequency, have.samples ? have.samples : want.samples)) {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_id = id;  // the callback runs only after audio_start unpauses the device
    g_open_id.store(id);
    g_device_removed = false;
    return succeed();
}

bool audio_start() {
    if (audio_pulse::is_open()) {
        audio_detail::mixer_started();
        return audio_pulse::start() ? succeed() : fail(AUDIO_ERROR_START, "no thread for the sound stream");
    }
    if (!g_id) return fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
    SDL_PauseAudioDevice(g_id, 0);
    audio_detail::mixer_started();
    if (SDL_GetAudioDeviceStatus(g_id) != SDL_AUDIO_PLAYING) return fail(AUDIO_ERROR_START, "the device does not play");
    return succeed();
}

uint32_t audio_device_id() { return g_open_id.load(); }

bool audio_device_removed(uint32_t device_id) {
    const uint32_t open_id = g_open_id.load();
    if (!open_id || device_id != open_id || g_device_removed) return false;
    g_device_removed = true;
    return true;
}

void audio_release() {
    if (audio_pulse::is_open()) {
        audio_pulse::release();
        g_open_id.store(0);
    }
    if (g_id) {
        SDL_CloseAudioDevice(g_id);  // stops the callback for good
        g_id = 0;
        g_open_id.store(0);
        audio_detail::mixer_close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    succeed();
}

}  // namespace platform
