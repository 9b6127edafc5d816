// The show's clock from what the sound device says it plays: one rule for
// every audio back end (SDL/PulseAudio, WASAPI, Web Audio), kept free of any
// device so tests can script one.
//
// Show time is wall-clock seconds since the music of the last play call was
// first heard, as the device reports it:
// - a device that starts late moves that zero later: show time holds at the
//   value it had when the first report came (a few ms) while the device says
//   the music is still to come, then runs from where the device says it is
//   (for the first REPORT_WINDOW it takes each better estimate at once: a few
//   ms at the show's black start);
// - a device that later falls behind or runs ahead of the wall clock by more
//   than SLEW_THRESHOLD (an underrun, a dropped buffer, a stall) is followed
//   by changing the picture's pace, never by a step: the pace is 1 plus the
//   error over SLEW_TIME, kept within 0 ... MAX_PACE (never backwards), until
//   the error is under SLEW_SETTLED;
// - a device that reports nothing leaves show time as the wall clock from the
//   play call.
// Reports are estimates of where the music's start lies on the wall clock;
// the earliest over the last REPORT_WINDOW seconds counts, since a report can
// only be late (the thread that made it was held up), never early.
//
// Not thread-safe: a back end whose device thread reports guards the calls.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

class audio_clock {
public:
    // One report of the device, in the device's frames since it opened.
    struct report {
        double at = 0.0;        // wall-clock seconds when the device said this
        int64_t queued = 0;     // frames handed to the device so far
        int64_t played = -1;    // frames the device says have left it; -1: it cannot say
        double latency = 0.0;   // seconds from there to the listener (the whole queue when played is -1)
    };

    static constexpr double SLEW_THRESHOLD = 0.020;
    static constexpr double SLEW_SETTLED = 0.002;
    static constexpr double SLEW_TIME = 0.5;
    static constexpr double MAX_PACE = 2.0;
    static constexpr double REPORT_WINDOW = 0.5;

    explicit audio_clock(int rate = 44100) : rate_(rate) {}

    // The play call at wall time `wall`: show time starts again at 0.
    void play(double wall);
    // The device frame (counted as report::queued counts) that holds the
    // first sample of the music of the last play call.
    void music_at(int64_t frame);
    void device_report(const report& r);
    // A report since the last play call has placed the music.
    bool placed() const { return windows_[0].count + windows_[1].count > 0; }
    // Show time at wall time `wall` (calls in wall-time order).
    double seconds(double wall);

private:
    // Estimates of the music's start on the wall clock, the earliest of each
    // half-window: the current one and the one before.
    struct window {
        double since = 0.0;
        double earliest = 0.0;
        int count = 0;
    };
    double music_start() const;

    int rate_;
    double played_at_ = 0.0;  // wall time of the play call
    int64_t music_frame_ = -1;
    window windows_[2];
    double shown_ = 0.0;       // the last show time given
    double shown_at_ = 0.0;    // and its wall time
    double first_heard_ = 0.0;  // wall time of the first report with the music heard
    bool starting_ = true;     // within REPORT_WINDOW of that: follow the estimate
    bool waiting_ = false;     // a report said the music is still to come
    bool slewing_ = false;
};

}  // namespace platform
