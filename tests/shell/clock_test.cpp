// The show clock over a counter the test controls, and over the real one.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/hires_clock.h"

namespace {

int64_t fake_now = 0;
int64_t fake_freq = 0;
int64_t fake_counter() { return fake_now; }
int64_t fake_frequency() { return fake_freq; }

TEST(ClockTest, SecondsCountFromTheLastResetIn64Bits) {
    fake_freq = 3000000000LL;  // a fast counter: 2^32 ticks pass in under 1.5 s
    fake_now = 5000000000LL;
    hires_clock c({fake_counter, fake_frequency});
    EXPECT_EQ(c.frequency(), 3000000000LL);
    EXPECT_DOUBLE_EQ(c.seconds(), 0.0);
    fake_now += 3000000000LL * 600 + 1;  // ten minutes and one tick later
    EXPECT_DOUBLE_EQ(c.seconds(), 600.0 + 1.0 / 3000000000.0);
    EXPECT_DOUBLE_EQ(c.seconds(), 600.0 + 1.0 / 3000000000.0);  // recomputed, not accumulated
    c.reset();
    EXPECT_DOUBLE_EQ(c.seconds(), 0.0);
}

TEST(ClockTest, ZeroFrequencyFallsBackToAFiniteMonotonicClock) {
    fake_freq = 0;
    fake_now = 42;
    hires_clock c({fake_counter, fake_frequency});
    EXPECT_GT(c.frequency(), 0);
    const double a = c.seconds();
    const double b = c.seconds();
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_GE(b, a);
    EXPECT_LT(b, 1.0);
}

TEST(ClockTest, RealCounterIsNonDecreasingAndStartsNearZero) {
    hires_clock c;
    EXPECT_GT(c.frequency(), 0);
    double prev = c.seconds();
    EXPECT_LT(prev, 0.5);
    for (int i = 0; i < 1000; ++i) {
        const double now = c.seconds();
        EXPECT_GE(now, prev);
        prev = now;
    }
}

}  // namespace
