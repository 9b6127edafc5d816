// Show time: seconds as a double since the last reset, from the platform's
// high-resolution counter. One instance, show_clock, is the show's time base.
#pragma once
#include <cstdint>

class hires_clock {
public:
    // Where the clock reads its counter; tests substitute their own.
    struct counter_source {
        int64_t (*counter)();
        int64_t (*frequency)();
    };

    hires_clock();
    explicit hires_clock(counter_source source);

    void reset();
    double seconds();
    int64_t frequency() const { return frequency_; }

private:
    counter_source source_;
    int64_t frequency_ = 0;
    double seconds_per_tick_ = 0.0;
    int64_t start_ = 0;
    int64_t elapsed_ = 0;
};

extern hires_clock show_clock;

// Show time since show_clock's reset, which follows a play call of the music:
// what the sound device says has been heard of that music when it says so
// (platform::audio_heard_seconds), else show_clock's seconds.
double show_clock_seconds();
