// High-resolution show clock. A counter that reports no frequency is replaced
// by the monotonic clock in nanoseconds, so the reciprocal is always finite.
#include "shell/hires_clock.h"

#include <chrono>

#include "platform/audio.h"
#include "platform/window.h"

namespace {

int64_t monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t monotonic_frequency() { return 1000000000; }

}  // namespace

hires_clock show_clock;

hires_clock::hires_clock() : hires_clock(counter_source{platform::counter, platform::counter_frequency}) {}

hires_clock::hires_clock(counter_source source) : source_(source) { reset(); }

void hires_clock::reset() {
    frequency_ = source_.frequency();
    if (frequency_ <= 0) {
        source_ = counter_source{monotonic_ns, monotonic_frequency};
        frequency_ = source_.frequency();
    }
    start_ = source_.counter();
    seconds_per_tick_ = 1.0 / static_cast<double>(frequency_);
}

double hires_clock::seconds() {
    elapsed_ = source_.counter();
    elapsed_ = elapsed_ - start_;
    return static_cast<double>(elapsed_) * seconds_per_tick_;
}

double show_clock_seconds() {
    double heard = 0.0;
    return platform::audio_heard_seconds(heard) ? heard : show_clock.seconds();
}
