// PulseAudio device side of the audio calls: a playback stream of our own fed
// by a thread that pulls from the mixer (audio_mixer.cpp) and, after each
// write, reports the stream's latency (what is written now is heard that much
// later) to the heard clock. SDL's PulseAudio driver gives no such figure,
// and its stream starts anywhere from a few ms to over a second after the
// play call (see the README's section on sound).
// A server that goes away is told to the window back end as SDL's own
// device removal would be; the mixer then runs on at real-time pace unheard.
#include <SDL.h>
#include <pthread.h>
#include <pulse/error.h>
#include <sched.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_pulse.h"

namespace platform {
namespace audio_pulse {
namespace {

// Frames mixed and written at a time (about 23 ms), and the stream's target
// fill: 8 of them (about 190 ms, as the Windows side keeps), room for a
// starved thread on a busy machine. The clock follows the sound whatever the
// fill; a pause drops what is queued (drop_queued).
constexpr size_t CHUNK_FRAMES = 1024;
constexpr size_t TARGET_CHUNKS = 8;
constexpr uint32_t FIRST_ID = 0x40000000;  // SDL counts its ids from 2

struct stream_state {
    pa_simple* stream = nullptr;
    std::thread thread;
    std::mutex mix_lock;
    std::atomic<bool> stop{false};
    std::atomic<bool> drop{false};
    int rate = 0;
    uint32_t id = 0;
    uint32_t next_id = FIRST_ID;
};
stream_state g;

void sleep_chunk() {
    std::this_thread::sleep_for(std::chrono::microseconds(1000000LL * CHUNK_FRAMES / static_cast<long long>(g.rate)));
}

// The calling thread ahead of the picture's threads while it lives, when the
// system lets us (as SDL asks for its own audio thread): a starved feed is a
// gap in the music. The threads sound runs on block on the stream, so they
// never hold a core for long.
class ahead_of_picture {
public:
    ahead_of_picture() {
        had_ = pthread_getschedparam(pthread_self(), &policy_, &param_) == 0;
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_RR);
        pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
    }
    ~ahead_of_picture() {
        if (had_) pthread_setschedparam(pthread_self(), policy_, &param_);
    }
    ahead_of_picture(const ahead_of_picture&) = delete;
    ahead_of_picture& operator=(const ahead_of_picture&) = delete;

private:
    bool had_ = false;
    int policy_ = SCHED_OTHER;
    sched_param param_{};
};

void feed() {
    const ahead_of_picture ahead;
    std::vector<int16_t> chunk(2 * CHUNK_FRAMES);
    int64_t written = 0;
    bool gone = false;
    while (!g.stop.load()) {
        {
            std::lock_guard<std::mutex> lock(g.mix_lock);
            audio_detail::mixer_render(chunk.data(), CHUNK_FRAMES);
        }
        if (gone) {
            sleep_chunk();
            continue;
        }
        int error = 0;
        // A pause: the ~190 ms queued would play on after it. The chunk just
        // mixed is already without the paused music.
        if (g.drop.exchange(false)) pa_simple_flush(g.stream, &error);
        if (pa_simple_write(g.stream, chunk.data(), chunk.size() * sizeof(int16_t), &error) < 0) {
            gone = true;
            SDL_Event e{};
            e.type = SDL_AUDIODEVICEREMOVED;
            e.adevice.which = g.id;
            SDL_PushEvent(&e);
            continue;
        }
        written += static_cast<int64_t>(CHUNK_FRAMES);
        const pa_usec_t latency = pa_simple_get_latency(g.stream, &error);
        if (latency == static_cast<pa_usec_t>(-1)) continue;  // no figure this time: no report
        audio_detail::device_report({audio_detail::wall_seconds(), written, -1, static_cast<double>(latency) / 1e6});
    }
}

}  // namespace

bool open(int rate, std::string& why) {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate), 2};
    const uint32_t chunk_bytes = static_cast<uint32_t>(CHUNK_FRAMES * 4);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = chunk_bytes * TARGET_CHUNKS;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = chunk_bytes;
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    {
        // The stream's own I/O thread (libpulse's, made here) takes its
        // scheduling from this one; the feed's writes wait on it, so it must
        // not starve either (on a loaded machine it did: the stream underran
        // and the music came out seconds long).
        const ahead_of_picture ahead;
        g.stream = pa_simple_new(nullptr, "Tramvel", PA_STREAM_PLAYBACK, nullptr, "Music", &spec, nullptr, &attr, &error);
    }
    if (!g.stream) {
        why = pa_strerror(error);
        return false;
    }
    if (!audio_detail::mixer_open(rate, CHUNK_FRAMES)) {
        pa_simple_free(g.stream);
        g.stream = nullptr;
        why = "out of memory";
        return false;
    }
    g.rate = rate;
    g.id = g.next_id++;
    audio_detail::device_reports(true);
    return true;
}

bool is_open() { return g.stream != nullptr; }

bool start() {
    if (g.thread.joinable()) return true;
    g.stop = false;
    try {
        g.thread = std::thread(feed);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void drop_queued() { g.drop = true; }
void lock() { g.mix_lock.lock(); }
void unlock() { g.mix_lock.unlock(); }
uint32_t id() { return g.stream ? g.id : 0; }

void release() {
    if (!g.stream) return;
    g.stop = true;
    if (g.thread.joinable()) g.thread.join();
    pa_simple_free(g.stream);
    g.stream = nullptr;
    g.id = 0;
    audio_detail::mixer_close();
}

}  // namespace audio_pulse
}  // namespace platform
