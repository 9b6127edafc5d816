// The show's clock from the sound device's reports (platform/audio_clock.h).
#include "platform/audio_clock.h"

#include <algorithm>

namespace platform {

void audio_clock::play(double wall) {
    played_at_ = wall;
    music_frame_ = -1;
    windows_[0] = window{};
    windows_[1] = window{};
    shown_ = 0.0;
    shown_at_ = wall;
    starting_ = true;
    waiting_ = false;
    slewing_ = false;
}

void audio_clock::music_at(int64_t frame) { music_frame_ = frame; }

void audio_clock::device_report(const report& r) {
    if (music_frame_ < 0 || rate_ <= 0) return;
    const int64_t left = r.played >= 0 ? std::min(r.played, r.queued) : r.queued;
    // Seconds of the music heard at r.at (negative: still to come).
    const double heard = static_cast<double>(left - music_frame_) / rate_ - r.latency;
    // Not heard yet: where it will be is a guess (the device may not be
    // playing at all), only that it is still to come is sure.
    if (heard < 0.0) {
        waiting_ = true;
        return;
    }
    const double start = r.at - heard;
    if (!placed()) first_heard_ = r.at;
    constexpr double HALF = REPORT_WINDOW / 2;
    window& now = windows_[1];
    if (now.count == 0 || r.at >= now.since + 2 * HALF) {
        windows_[0] = window{};
        now = window{r.at, start, 1};
        return;
    }
    if (r.at >= now.since + HALF) {
        windows_[0] = now;
        now = window{r.at, start, 1};
        return;
    }
    now.earliest = std::min(now.earliest, start);
    ++now.count;
}

double audio_clock::music_start() const {
    if (windows_[0].count == 0) return windows_[1].earliest;
    return std::min(windows_[0].earliest, windows_[1].earliest);
}

double audio_clock::seconds(double wall) {
    wall = std::max(wall, shown_at_);
    const double dt = wall - shown_at_;
    double next = shown_ + dt;
    if (!placed()) {
        next = waiting_ ? shown_ : wall - played_at_;
    } else {
        const double target = wall - music_start();
        if (starting_) {
            // The first moments of the music: the picture takes the best
            // estimate so far, holding while the music has not got as far.
            next = std::max(shown_, target);
            starting_ = wall < first_heard_ + REPORT_WINDOW;
        }
        if (!starting_) {
            const double error = target - next;
            if (!slewing_ && (error > SLEW_THRESHOLD || error < -SLEW_THRESHOLD)) slewing_ = true;
            if (slewing_) {
                const double pace = std::min(std::max(1.0 + error / SLEW_TIME, 0.0), MAX_PACE);
                double slewed = shown_ + dt * pace;
                // Up to the target, not past it (and never back).
                if ((error > 0.0 && slewed > target) || (error < 0.0 && slewed < target))
                    slewed = std::max(target, shown_);
                next = slewed;
                if (target - next < SLEW_SETTLED && next - target < SLEW_SETTLED) slewing_ = false;
            }
        }
    }
    shown_ = next;
    shown_at_ = wall;
    return next;
}

}  // namespace platform
