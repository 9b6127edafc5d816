// Keyframe track sampling: the Hermite curve through the keys, spline
// parameters, and tracks whose keys or counts are damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ogl/track.h"
#include "tools/generators/scene3ds/chunk_writer.h"

namespace {

using scene3ds::key;

// The key bytes of a position track as the file stores them.
std::string key_bytes(const std::vector<key>& keys) { return scene3ds::position_track(keys).bytes().substr(20); }

std::unique_ptr<ogl_dvector3f_linear_framed> sample(int64_t frames, const std::vector<key>& keys,
                                                    int64_t first_frame = 0) {
    const std::string bytes = key_bytes(keys);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return std::unique_ptr<ogl_dvector3f_linear_framed>(
        sample_track(frames, static_cast<int32_t>(keys.size()), p, p + bytes.size(), first_frame));
}

key x_key(int32_t frame, float x) { return key{frame, {x, 0, 0}}; }

TEST(SampleTrack, TwoKeysFollowTheHermiteCurveWithHalfDifferenceTangents) {
    // Tangents 5 and 5: x(u) = -10u^3 + 15u^2 + 5u.
    auto v = sample(11, {x_key(0, 0), x_key(10, 10)});
    ASSERT_TRUE(v);
    ASSERT_EQ(v->sample_count, 11);
    EXPECT_FLOAT_EQ(v->samples[0][0], 0.0f);
    EXPECT_NEAR(v->samples[3][0], 2.58f, 1e-5);
    EXPECT_NEAR(v->samples[5][0], 5.0f, 1e-5);
    EXPECT_NEAR(v->samples[8][0], 8.48f, 1e-5);
    EXPECT_FLOAT_EQ(v->samples[10][0], 10.0f);
    EXPECT_FLOAT_EQ(v->samples[5][1], 0.0f);
    EXPECT_EQ(v->time, 0.0);
}

TEST(SampleTrack, ThreeKeysUseEndTangentsAndTheDifferenceToTheNextKey) {
    // T0 = -5, T1 = 15 (not the central 20), T2 = 25.
    auto v = sample(21, {x_key(0, 0), x_key(10, 10), x_key(20, 40)});
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->samples[5][0], 2.5f, 1e-5);    // 0.125 * -5 + 0.5 * 10 - 0.125 * 15
    EXPECT_NEAR(v->samples[15][0], 23.75f, 1e-4);  // 0.5 * 10 + 0.125 * 15 + 0.5 * 40 - 0.125 * 25
    EXPECT_FLOAT_EQ(v->samples[10][0], 10.0f);
    EXPECT_FLOAT_EQ(v->samples[20][0], 40.0f);
}

TEST(SampleTrack, SamplesCoverFramesZeroToFramesMinusOne) {
    // A key at frame 100 shapes the curve but is no sample; frames past the
    // last key hold its position, and so do frames before the first key.
    auto v = sample(100, {x_key(0, 0), x_key(100, 100)});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->sample_count, 100);
    EXPECT_NEAR(v->samples[99][0], 99.4851f, 1e-4);  // -100u^3 + 150u^2 + 50u at u = 0.99

    auto past = sample(30, {x_key(0, 0), x_key(10, 10)});
    for (int i = 10; i < 30; ++i) EXPECT_FLOAT_EQ(past->samples[i][0], 10.0f) << i;

    // First key at 10 (position 3): frames 0 to 9 hold it rather than
    // following the curve outwards (at u = -1 that would be -4*3 - 4*5 + 5*13 - 2*5 = 23).
    auto before = sample(21, {x_key(10, 3), x_key(20, 13)});
    for (int i = 0; i <= 10; ++i) EXPECT_FLOAT_EQ(before->samples[i][0], 3.0f) << i;
    EXPECT_NEAR(before->samples[15][0], 8.0f, 1e-5);
}

// A segment that does not begin at frame 0: sample i is frame start + i, so
// the path passes through its keys wherever the segment lies; a segment from
// 0 gives the same samples as before the start was taken into account.
TEST(SampleTrack, SamplesTheSegmentsOwnFrames) {
    const std::vector<key> at_zero = {x_key(0, 0), x_key(10, 10), x_key(20, 40)};
    const std::vector<key> at_100 = {x_key(100, 0), x_key(110, 10), x_key(120, 40)};
    auto zero = sample(30, at_zero, 0);
    auto hundred = sample(30, at_100, 100);
    ASSERT_TRUE(zero && hundred);
    ASSERT_EQ(hundred->sample_count, 30);
    EXPECT_FLOAT_EQ(hundred->samples[0][0], 0.0f);    // frame 100, the first key
    EXPECT_FLOAT_EQ(hundred->samples[10][0], 10.0f);  // frame 110
    EXPECT_FLOAT_EQ(hundred->samples[20][0], 40.0f);  // frame 120
    for (int i = 0; i < 30; ++i) EXPECT_EQ(hundred->samples[i][0], zero->samples[i][0]) << i;

    // Keys before the segment's start: at frame 100 the cursor has moved one
    // key only, so the curve parameter would pass 1; it is held at the key.
    auto late = sample(5, {x_key(0, 0), x_key(10, 10), x_key(20, 40), x_key(200, 50)}, 100);
    ASSERT_TRUE(late);
    EXPECT_FLOAT_EQ(late->samples[0][0], 40.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(std::isfinite(late->samples[i][0]));
        EXPECT_GE(late->samples[i][0], 0.0f) << i;
        EXPECT_LE(late->samples[i][0], 50.0f) << i;
    }
}

TEST(SampleTrack, SplineParametersDoNotChangeTheCurve) {
    std::vector<key> plain = {x_key(0, 0), key{7, {3, 4, 5}}, key{20, {-6, 1, 9}}};
    std::vector<key> flagged = plain;
    const uint16_t flags[3] = {0x01, 0x1F, 0x12};
    for (int i = 0; i < 3; ++i) {
        flagged[i].spline_flags = flags[i];
        for (float& s : flagged[i].spline) s = 0.75f;
    }
    auto a = sample(25, plain);
    auto b = sample(25, flagged);
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 25; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(a->samples[i][c], b->samples[i][c]) << i << "," << c;
}

TEST(SampleTrack, NoPathWithoutTwoKeysOrFrames) {
    struct {
        const char* what;
        int64_t frames;
        std::vector<key> keys;
    } cases[] = {
        {"no key", 10, {}},
        {"one key", 10, {x_key(0, 1)}},
        {"no frame", 0, {x_key(0, 0), x_key(10, 1)}},
        {"negative frames", -5, {x_key(0, 0), x_key(10, 1)}},
        {"too many frames", max_track_frames + 1, {x_key(0, 0), x_key(10, 1)}},
    };
    for (const auto& c : cases) EXPECT_FALSE(sample(c.frames, c.keys)) << c.what;
    EXPECT_TRUE(sample(max_track_frames, {x_key(0, 0), x_key(10, 1)}));
}

TEST(SampleTrack, KeysOutOfOrderGiveFiniteSamples) {
    const float huge = 3.0e38f;
    struct {
        const char* what;
        std::vector<key> keys;
        int frame;     // a frame whose sample is known
        float expect;  // its x
    } cases[] = {
        // The segment of no length takes its end key.
        {"equal frames", {x_key(0, 0), x_key(10, 10), x_key(10, 20), x_key(20, 30)}, 11, 20.0f},
        {"all equal", {x_key(5, 1), x_key(5, 2)}, 5, 1.0f},
        {"decreasing", {x_key(0, 0), x_key(20, 10), x_key(10, 20), x_key(30, 30)}, 21, 20.0f},
        {"backwards", {x_key(30, 3), x_key(20, 2), x_key(10, 1)}, 5, 2.0f},
        // Extrapolating far before the first key overflows: the first key holds.
        {"overflow", {key{2000000000, {huge, 0, 0}}, key{2000000001, {-huge, 0, 0}}}, 0, huge},
        // Coordinates that are not numbers read as 0.
        {"nan key", {x_key(0, std::nanf("")), x_key(10, 10)}, 0, 0.0f},
        {"infinite key", {x_key(0, 0), x_key(10, INFINITY)}, 10, 0.0f},
    };
    for (const auto& c : cases) {
        auto v = sample(40, c.keys);
        ASSERT_TRUE(v) << c.what;
        for (int i = 0; i < 40; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v->samples[i][k])) << c.what << " frame " << i;
        EXPECT_FLOAT_EQ(v->samples[c.frame][0], c.expect) << c.what;
    }
}

TEST(SampleTrack, ReadsOnlyTheKeysThatLieInsideTheTrack) {
    const std::string bytes = key_bytes({x_key(0, 0), key{5, {5, 0, 0}, 0x1F}, x_key(10, 10)});
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    struct {
        int32_t count;
        size_t cut;  // bytes removed from the end
        int32_t fit;
    } cases[] = {
        {3, 0, 3}, {1000000, 0, 3}, {2, 0, 2}, {-7, 0, 0}, {0, 0, 0},
        {3, 1, 2},          // the last key lacks a byte
        {3, 18 + 1, 1},     // the second key (38 bytes) is cut
        {3, bytes.size() - 5, 0},  // not even a key's frame and flags
    };
    for (const auto& c : cases) {
        // A copy of exactly the remaining bytes, so a read past them is caught.
        const std::vector<unsigned char> cut(p, end - c.cut);
        EXPECT_EQ(keys_in_track(c.count, cut.data(), cut.data() + cut.size()), c.fit) << c.count << "/" << c.cut;
        std::unique_ptr<ogl_dvector3f_linear_framed> v(sample_track(20, c.count, cut.data(), cut.data() + cut.size()));
        EXPECT_EQ(static_cast<bool>(v), c.fit >= 2) << c.count << "/" << c.cut;
    }
}

TEST(KeySpline, ReadsThePresentParametersInOrderAndZeroesTheRest) {
    // Five floats 1..5; flags 0x15 take tension, bias and ease-from from the first three.
    std::string bytes = scene3ds::chunk(0).f32(1).f32(2).f32(3).f32(4).f32(5).bytes().substr(6);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    float s[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(read_key_spline(0x15, p, s), p + 12);
    const float expect[5] = {1, 0, 2, 0, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s[i], expect[i]) << i;
    EXPECT_EQ(read_key_spline(0, p, s), p);
    for (float v : s) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(key_size(0), 18u);
    EXPECT_EQ(key_size(0x1F), 38u);
    EXPECT_EQ(key_size(0xFFE0), 18u);  // bits above 0x10 add nothing
}

TEST(KeySpline, WritesTheNamesOfTheFlagsSet) {
    struct {
        uint16_t flags;
        const char* text;
    } cases[] = {{0, ""}, {0x01, "tension "}, {0x1F, "tension continuity bias ease-to ease-from "},
                 {0x0A, "continuity ease-to "}, {0x24, "bias "}};
    for (const auto& c : cases) {
        std::ostringstream out;
        write_key_spline(c.flags, out);
        EXPECT_EQ(out.str(), c.text) << c.flags;
    }
}

}  // namespace
