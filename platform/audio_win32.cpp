// Windows device side of the audio calls: a shared-mode WASAPI stream (16-bit
// stereo at the asked rate, the system converting to its mix format) fed by a
// thread of its own that pulls from the mixer (audio_mixer.cpp) whenever the
// device asks for more; a device that goes away is handed to the window back
// end (audio_take_removed_device, platform/audio_win32.h).
// Keeping sound with the picture: after each feed the device thread reports
// to the heard clock (audio_clock.h) what it has queued and which frame the
// stream's clock (IAudioClock::GetPosition) says is at the speakers, at what
// performance-counter time; where it cannot say, what the device has taken
// (queued less its padding) and the stream latency. So the show's clock
// starts when the music is heard and follows it when the device runs dry (a
// loaded machine, or Wine's sound server catching up). Wine's position is
// what it has passed to its sound server, without the server's own latency.
// While nothing plays nothing is queued (the system plays silence), so a
// channel that starts goes into the device at its next period; while music
// plays the queue fills up to the buffer (200 ms), which rides out a starved
// thread.
// Modules are not played on Windows: no module decoder ships with it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/audio_source.h"
#include "platform/audio_win32.h"
#include "platform/com_win32.h"

namespace platform {
namespace {

using audio_detail::fail;
using audio_detail::succeed;

// 100-ns units.
constexpr REFERENCE_TIME BUFFER_DURATION = 2000000;  // 200 ms
// Silence kept queued while nothing plays: none, so music that starts is
// heard after the system's own latency.
constexpr int IDLE_AHEAD_MS = 0;
constexpr size_t MAX_CHUNK_FRAMES = 1024;

// What the shell's thread asks of the device thread, and its answer.
enum class command { none, start, stop };

struct device_state {
    std::thread thread;
    std::mutex mix_lock;  // the mixer's state (device_lock)
    // Handshake between the shell's thread and the device thread.
    std::mutex talk;
    std::condition_variable said;
    command pending = command::none;
    bool answered = false;
    HRESULT answer = S_OK;
    std::string answer_text;

    bool open = false;
    uint32_t id = 0;
    // Written by the device thread.
    UINT32 buffer_frames = 0;
    REFERENCE_TIME latency = 0;

};

device_state g_device;
std::atomic<uint32_t> g_open_id{0};
uint32_t g_next_id = 1;
std::atomic<uint32_t> g_removed_id{0};  // seen by the device thread, not yet taken
bool g_device_removed = false;

// The device thread's own COM objects.
struct wasapi {
    com_ptr<IMMDeviceEnumerator> enumerator;
    com_ptr<IMMDevice> device;
    com_ptr<IAudioClient> client;
    com_ptr<IAudioRenderClient> render;
    com_ptr<IAudioClock> clock;
    HANDLE wake = nullptr;
    UINT64 clock_frequency = 0;

    ~wasapi() {
        // The objects go before the event the client signals, the last made first.
        clock.reset();
        render.reset();
        client.reset();
        device.reset();
        enumerator.reset();
        if (wake) CloseHandle(wake);
    }

    // The device (-1 the default, n >= 1 the n-th active output), in shared
    // mode with the device's event waking the thread.
    HRESULT open(int index, int rate, std::string& why) {
        HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                      __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator.out()));
        if (FAILED(hr)) return why = hr_text("the sound device list", hr), hr;
        if (index < 0) {
            hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.out());
            if (FAILED(hr)) return why = hr_text("no sound device: the default output", hr), hr;
        } else {
            com_ptr<IMMDeviceCollection> all;
            hr = enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, all.out());
            UINT count = 0;
            if (SUCCEEDED(hr)) hr = all->GetCount(&count);
            if (SUCCEEDED(hr) && static_cast<UINT>(index) > count) hr = E_INVALIDARG;
            if (SUCCEEDED(hr)) hr = all->Item(static_cast<UINT>(index - 1), device.out());
            if (FAILED(hr)) return why = "no such output device", E_INVALIDARG;
        }
        hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client.out()));
        if (FAILED(hr)) return why = hr_text("opening the sound device", hr), hr;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = static_cast<DWORD>(rate);
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = format.nSamplesPerSec * 4;
        // Let the system convert to its mix format; an older system without
        // the conversion flags gets the plain request.
        const DWORD convert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
        hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK | convert,
                                BUFFER_DURATION, 0, &format, nullptr);
        if (hr == E_INVALIDARG || hr == AUDCLNT_E_UNSUPPORTED_FORMAT)
            hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, BUFFER_DURATION, 0,
                                    &format, nullptr);
        if (FAILED(hr)) return why = hr_text("starting a stream on the sound device", hr), hr;
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!wake) return why = "no event for the sound thread", E_OUTOFMEMORY;
        hr = client->SetEventHandle(wake);
        if (SUCCEEDED(hr)) hr = client->GetBufferSize(&g_device.buffer_frames);
        if (SUCCEEDED(hr))
            hr = client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(render.out()));
        if (SUCCEEDED(hr)) hr = client->GetService(__uuidof(IAudioClock), reinterpret_cast<void**>(clock.out()));
        if (SUCCEEDED(hr)) hr = clock->GetFrequency(&clock_frequency);
        if (SUCCEEDED(hr) && clock_frequency == 0) hr = E_UNEXPECTED;
        if (FAILED(hr)) return why = hr_text("the sound device's buffer", hr), hr;
        client->GetStreamLatency(&g_device.latency);
        return S_OK;
    }

    // Mixes what the queue has room for: up to the whole buffer while music
    // plays, IDLE_AHEAD while nothing does. The device's failure (removed, or
    // gone) comes back as the result. `report` gets what the heard clock is
    // told: frames handed to the device and, of them, those it has taken.
    HRESULT feed(int rate, audio_clock::report& report) {
        UINT32 queued = 0;
        HRESULT hr = client->GetCurrentPadding(&queued);
        if (FAILED(hr)) return hr;
        report.at = audio_detail::wall_seconds();
        report.queued = written;
        report.played = written - static_cast<int64_t>(queued);
        // The stream's clock says which frame is at the speakers and when (on
        // the performance counter, in 100 ns): better than the padding, which
        // leaves out the system's own way to the listener.
        UINT64 position = 0, at = 0;
        if (SUCCEEDED(clock->GetPosition(&position, &at)) && at != 0) {
            report.at = static_cast<double>(at) / 1e7;
            report.played = static_cast<int64_t>(position * static_cast<UINT64>(rate) / clock_frequency);
            report.latency = 0.0;
        }
        std::lock_guard<std::mutex> lock(g_device.mix_lock);
        const UINT32 idle = static_cast<UINT32>(rate * IDLE_AHEAD_MS / 1000);
        const bool playing = audio_detail::mixer_playing();
        const UINT32 target = playing || idle > g_device.buffer_frames ? g_device.buffer_frames : idle;
        if (queued >= target) return S_OK;
        const UINT32 room = target - queued;
        BYTE* out = nullptr;
        hr = render->GetBuffer(room, &out);
        if (FAILED(hr)) return hr;
        audio_detail::mixer_render(reinterpret_cast<int16_t*>(out), room);
        hr = render->ReleaseBuffer(room, 0);
        if (SUCCEEDED(hr)) written += room;
        return hr;
    }
    int64_t written = 0;  // frames handed to the device, as the mixer counts them
};

void answer(HRESULT hr, std::string text = {}) {
    std::lock_guard<std::mutex> lock(g_device.talk);
    g_device.answer = hr;
    g_device.answer_text = std::move(text);
    g_device.answered = true;
    g_device.said.notify_all();
}

command take_command() {
    std::lock_guard<std::mutex> lock(g_device.talk);
    const command c = g_device.pending;
    g_device.pending = command::none;
    return c;
}

// Mixes frames that are never heard: after the device is gone (so positions
// move and end syncs run at real-time pace).
void mix_into_nothing(size_t frames) {
    static int16_t scratch[2 * MAX_CHUNK_FRAMES];
    std::lock_guard<std::mutex> lock(g_device.mix_lock);
    while (frames > 0) {
        const size_t n = frames < MAX_CHUNK_FRAMES ? frames : MAX_CHUNK_FRAMES;
        audio_detail::mixer_render(scratch, n);
        frames -= n;
    }
}

// The device thread: opens the device (COM lives here, in the multithreaded
// apartment), answers, then feeds the device until told to stop.
void device_thread(int index, int rate) {
    // Ahead of the picture's threads: a starved feed is a gap in the music.
    // It waits on the device's event, so it never holds a core for long.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const com_scope com;  // left after the device's objects are released
    const HRESULT co = com.status();
    {
        wasapi w;
        std::string why;
        const HRESULT opened = FAILED(co) ? co : w.open(index, rate, why);
        if (FAILED(co)) why = hr_text("COM for the sound thread", co);
        answer(opened, why);
        bool started = false, gone = false;
        ULONGLONG gone_at = 0, gone_frames = 0;
        while (SUCCEEDED(opened)) {
            const command c = take_command();
            if (c == command::stop) break;
            if (c == command::start && started) answer(S_OK);
            if (c == command::start && !started) {
                // Whatever is to be queued ahead (music already playing), then start.
                audio_clock::report report;
                HRESULT hr = w.feed(rate, report);
                if (SUCCEEDED(hr)) hr = w.client->Start();
                started = SUCCEEDED(hr);
                answer(hr, started ? std::string() : hr_text("starting the sound device", hr));
            }
            if (!started) {
                Sleep(2);
                continue;
            }
            if (gone) {
                // Real-time pace from the moment the device went away.
                const ULONGLONG due = (GetTickCount64() - gone_at) * static_cast<ULONGLONG>(rate) / 1000;
                if (due > gone_frames) {
                    mix_into_nothing(static_cast<size_t>(due - gone_frames));
                    gone_frames = due;
                }
                Sleep(5);
                continue;
            }
            WaitForSingleObject(w.wake, 100);
            audio_clock::report report;
            report.latency = static_cast<double>(g_device.latency) / 1e7;
            const HRESULT hr = w.feed(rate, report);
            if (SUCCEEDED(hr)) audio_detail::device_report(report);
            if (FAILED(hr)) {
                gone = true;
                gone_at = GetTickCount64();
                g_removed_id.store(g_device.id);
            }
        }
        if (started && !gone) w.client->Stop();
    }
}

HRESULT ask(command c, std::string& text) {
    std::unique_lock<std::mutex> lock(g_device.talk);
    g_device.answered = false;
    g_device.pending = c;
    g_device.said.wait(lock, [] { return g_device.answered; });
    text = g_device.answer_text;
    return g_device.answer;
}

void stop_thread() {
    if (!g_device.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(g_device.talk);
        g_device.pending = command::stop;
    }
    g_device.thread.join();
}

}  // namespace

namespace audio_detail {

// Left to play out (at most the 200 ms buffer): dropping it would take a
// Stop and Reset of the stream on the device thread, and a Reset starts the
// stream's position again.
void device_drop_queued() {}
void device_lock() { g_device.mix_lock.lock(); }
void device_unlock() { g_device.mix_lock.unlock(); }

std::unique_ptr<audio_source> open_module(std::string, int, open_failure& why) {
    why.code = AUDIO_ERROR_FILE_FORMAT;
    why.reason = "Module music is not played on Windows";
    why.announce = true;
    return nullptr;
}

}  // namespace audio_detail

bool audio_open_device(int device, int frequency, uint32_t flags) {
    if (g_device.open) return fail(AUDIO_ERROR_ALREADY, "the device is already open");
    if (flags != 0 || frequency < 8000 || frequency > 192000 || device == 0 || device < -1)
        return fail(AUDIO_ERROR_PARAM, "device, frequency or flags out of range");
    {
        std::lock_guard<std::mutex> lock(g_device.talk);
        g_device.answered = false;
        g_device.pending = command::none;
    }
    // A program that ends without audio_release still stops the device
    // thread, before the mixer's state goes away (atexit runs first).
    static const bool stop_at_exit = std::atexit(stop_thread) == 0;
    (void)stop_at_exit;
    try {
        g_device.thread = std::thread(device_thread, device, frequency);
    } catch (const std::exception&) {
        return fail(AUDIO_ERROR_MEMORY, "no thread for the sound device");
    }
    HRESULT opened;
    std::string why;
    {
        std::unique_lock<std::mutex> lock(g_device.talk);
        g_device.said.wait(lock, [] { return g_device.answered; });
        opened = g_device.answer;
        why = g_device.answer_text;
    }
    if (FAILED(opened)) {
        g_device.thread.join();
        return fail(opened == E_INVALIDARG && device >= 1 ? AUDIO_ERROR_PARAM : AUDIO_ERROR_DRIVER, why);
    }
    const size_t chunk = g_device.buffer_frames < MAX_CHUNK_FRAMES ? g_device.buffer_frames : MAX_CHUNK_FRAMES;
    if (!audio_detail::mixer_open(frequency, chunk ? chunk : MAX_CHUNK_FRAMES)) {
        stop_thread();
        return false;
    }
    audio_detail::device_reports(true);
    g_device.open = true;
    g_device.id = g_next_id++;
    g_open_id.store(g_device.id);
    g_removed_id.store(0);
    g_device_removed = false;
    return succeed();
}

bool audio_start() {
    if (!g_device.open) return fail(AUDIO_ERROR_NOT_INIT, "the device is not open");
    audio_detail::mixer_started();
    std::string why;
    const HRESULT hr = ask(command::start, why);
    return SUCCEEDED(hr) ? succeed() : fail(AUDIO_ERROR_START, why);
}

uint32_t audio_device_id() { return g_open_id.load(); }

uint32_t audio_take_removed_device() { return g_removed_id.exchange(0); }

bool audio_device_removed(uint32_t device_id) {
    if (!g_device.open || device_id != g_device.id || g_device_removed) return false;
    g_device_removed = true;
    return true;
}

double audio_device_latency_seconds() {
    if (!g_device.open) return 0.0;
    return IDLE_AHEAD_MS / 1000.0 + static_cast<double>(g_device.latency) / 1e7;
}

void audio_release() {
    if (g_device.open) {
        stop_thread();  // the device thread stops pulling for good
        g_device.open = false;
        g_open_id.store(0);
        g_removed_id.store(0);
        audio_detail::mixer_close();
    }
    succeed();
}

}  // namespace platform
