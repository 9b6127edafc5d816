// The show's clock against a scripted sound device: what it reports (played
// frames, with its reports now and then held up by a few ms, as a busy
// thread's are) and what a listener hears, read by a picture at 60 frames a
// second. The picture must follow what is heard, never step or go back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_clock.h"

namespace {

using platform::audio_clock;

constexpr int RATE = 44100;
constexpr double FRAME = 1.0 / 60.0;
constexpr double PLAY_AT = 1.0;  // wall time of the first play call

// A device that opens at wall time 0 and plays from `begins` on, with
// `queue_ahead` seconds queued before what it plays and `latency` after.
struct scripted_device {
    double begins = 0.0;
    double latency = 0.030;
    double queue_ahead = 0.100;
    // While [stall_at, stall_at + stall_for) it plays nothing (a stall, or an
    // underrun of that length: what follows is heard that much later).
    double stall_at = -1.0, stall_for = 0.0;
    // At jump_at it loses jump_by seconds of what was queued (a dropped
    // buffer: what follows is heard that much earlier).
    double jump_at = -1.0, jump_by = 0.0;
    double played_seconds(double wall) const {
        double s = std::max(0.0, wall - begins);
        if (stall_at >= 0.0) s -= std::min(std::max(0.0, wall - stall_at), stall_for);
        if (jump_at >= 0.0 && wall >= jump_at) s += jump_by;
        return s;
    }
    int64_t frames(double seconds) const { return static_cast<int64_t>(std::floor(seconds * RATE)); }
    audio_clock::report report(double wall, double held_up) const {
        const double said = played_seconds(wall);
        return {wall + held_up, frames(said + queue_ahead), frames(said), latency};
    }
};

// Where the music of a play call made at `play_at` stands for a listener at
// `wall`: negative before its first sample is heard.
double heard(const scripted_device& d, double play_at, double wall) {
    const double music_first = std::floor((d.played_seconds(play_at) + d.queue_ahead) * RATE) / RATE;
    return d.played_seconds(wall) - d.latency - music_first;
}

struct show_case {
    const char* name;
    scripted_device device;
    double until;                           // wall time the run ends
    std::vector<std::pair<double, double>> settling;  // wall-time spans where only smoothness is checked
    double pause_at = -1.0, play_again_at = -1.0;     // the shell stops reading, then plays again
};

// Runs a case: reports every 10 ms (held up 0-8 ms, a fixed sequence), a
// picture read every frame. Returns the first problem, or "".
std::string run(const show_case& c) {
    const scripted_device& d = c.device;
    audio_clock clock(RATE);
    double play_at = PLAY_AT;
    clock.play(play_at);
    clock.music_at(d.frames(d.played_seconds(play_at) + d.queue_ahead));
    uint32_t lcg = 12345;
    double next_report = PLAY_AT, next_frame = PLAY_AT, last = -1.0;
    bool playing = true;
    char text[256];
    for (long step = static_cast<long>(PLAY_AT * 1000); step <= static_cast<long>(c.until * 1000); ++step) {
        const double wall = step / 1000.0;
        if (c.pause_at >= 0.0 && playing && wall >= c.pause_at) playing = false;
        if (!playing && wall >= c.play_again_at) {
            playing = true;
            play_at = wall;
            clock.play(play_at);
            clock.music_at(d.frames(d.played_seconds(play_at) + d.queue_ahead));
            last = -1.0;
        }
        if (wall >= next_report) {
            lcg = lcg * 1103515245u + 12345u;
            const double held_up = (lcg >> 16) % 9 / 1000.0;
            clock.device_report(d.report(wall - held_up, held_up));
            next_report += 0.010;
        }
        if (!playing || wall < next_frame) continue;
        next_frame += FRAME;
        const double shown = clock.seconds(wall);
        if (last >= 0.0 && shown < last) {
            std::snprintf(text, sizeof text, "at %.3f s the show went back from %.4f to %.4f", wall, last, shown);
            return text;
        }
        if (last >= 0.0 && shown - last > audio_clock::MAX_PACE * FRAME + 0.002) {
            std::snprintf(text, sizeof text, "at %.3f s the show stepped from %.4f to %.4f", wall, last, shown);
            return text;
        }
        last = shown;
        bool settling = false;
        for (const auto& span : c.settling) settling = settling || (wall >= span.first && wall < span.second);
        const double truth = std::max(0.0, heard(d, play_at, wall));
        if (!settling && std::fabs(shown - truth) > 0.005) {
            std::snprintf(text, sizeof text, "at %.3f s the show is at %.4f, the music at %.4f (%+.1f ms)", wall,
                          shown, truth, 1000.0 * (shown - truth));
            return text;
        }
    }
    return "";
}

TEST(AudioClock, ThePictureFollowsWhatIsHeard) {
    scripted_device on_time;
    scripted_device late = on_time;
    late.begins = PLAY_AT + 0.8;
    scripted_device stalls = on_time;
    stalls.stall_at = 20.0;
    stalls.stall_for = 2.0;
    scripted_device drops = on_time;
    drops.stall_at = 15.0;
    drops.stall_for = 0.2;
    scripted_device skips = on_time;
    skips.jump_at = 15.0;
    skips.jump_by = 0.2;
    scripted_device deep = on_time;  // a sound server with a long queue (Wine's 200 ms buffer)
    deep.queue_ahead = 0.2;
    deep.latency = 0.05;
    const show_case cases[] = {
        // The music is heard after the device's queue and latency: the first
        // frames wait for it (a few ms), then the show runs with it.
        {"on time", on_time, 12.0, {{PLAY_AT, PLAY_AT + 0.2}}},
        // The device starts 0.8 s after the play call: the show's zero moves
        // with it instead of the picture running 0.8 s ahead.
        {"0.8 s late", late, 12.0, {{PLAY_AT, PLAY_AT + 1.0}}},
        // 200 ms of underrun mid-show: the picture slows down to meet it.
        {"200 ms dropped", drops, 25.0, {{15.0, 18.0}}},
        // 200 ms of music lost: the picture speeds up to meet it.
        {"200 ms skipped", skips, 25.0, {{15.0, 18.0}}},
        // Stalled for 2 s: the picture slows nearly to a stop, then meets it.
        {"2 s stall", stalls, 32.0, {{20.0, 26.0}}},
        // Paused 3 s after 10 s, then played again (a seek): show time
        // starts again at 0 and waits for the new music behind the queue.
        {"pause and seek", deep, 20.0, {{PLAY_AT, PLAY_AT + 0.4}, {14.0, 14.4}}, PLAY_AT + 10.0, 14.0},
    };
    for (const show_case& c : cases) EXPECT_EQ(run(c), "") << c.name;
}

TEST(AudioClock, ADeviceThatReportsNothingKeepsTheWallClockFromThePlayCall) {
    audio_clock clock(RATE);
    clock.play(5.0);
    clock.music_at(4410);  // the device knows where the music lies, but never says where it is
    EXPECT_FALSE(clock.placed());
    for (double wall : {5.0, 5.016, 6.5, 95.25}) EXPECT_DOUBLE_EQ(clock.seconds(wall), wall - 5.0) << wall;
    // Reports before the music's place is known say nothing either.
    clock.play(100.0);
    clock.device_report({100.01, 10000, 9000, 0.02});
    EXPECT_FALSE(clock.placed());
    EXPECT_DOUBLE_EQ(clock.seconds(101.0), 1.0);
}

}  // namespace
