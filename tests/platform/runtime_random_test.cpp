// The show's random sequence: its range and its exact sequence for a seed.
#include <gtest/gtest.h>

#include "platform/runtime_random.h"

TEST(RuntimeRandomTest, KnownSequenceForSeedOne) {
    show_srand(1);
    // The eight values seed 1 must give; any change to the generator's arithmetic shows up here.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int v : expected) EXPECT_EQ(show_rand(), v);
}

TEST(RuntimeRandomTest, SameSeedSameSequenceAndFullRange) {
    show_srand(12345);
    int first[16];
    for (int& v : first) v = show_rand();
    show_srand(12345);
    for (int v : first) EXPECT_EQ(show_rand(), v);

    // lo starts at the top and hi at the bottom, so the first draw moves both.
    int lo = SHOW_RAND_MAX, hi = 0;
    // 200000 draws, and both ends of the range are expected to turn up among them.
    for (int i = 0; i < 200000; ++i) {
        const int v = show_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, SHOW_RAND_MAX);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, SHOW_RAND_MAX);
}
