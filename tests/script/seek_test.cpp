// Exact seek: after a rewind and a replay to a frame, the player draws the
// very frame a run from 0 at the same rate draws there, for several seeds, in
// every effect's window and right at each sync event and cue.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "platform/runtime_random.h"
#include "script/player.h"
#include "script/seek.h"
#include "shell/shell.h"
#include "support/gl_context.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

std::vector<unsigned char> read_frame() {
    std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// The frames checked: the middle of every effect's window, and the first
// frame at or after every sync event and cue of the show (where it first acts).
std::set<long> frames_to_check(int fps) {
    std::set<long> frames;
    const double end = schedule[SCHEDULE_COUNT - 2].start;
    for (int i = 0; schedule[i].effect; ++i)
        frames.insert(first_frame_at(0.5 * (schedule[i].start + schedule[i + 1].start), fps));
    std::vector<double> events;
    for (int i = 1; i < SYNC_EVENT_COUNT; ++i) events.push_back(sync_events[i].time);
    for (int i = 1; i < OVERLAY_CUE_COUNT; ++i) events.push_back(overlay_cues[i].time);
    for (double e : events) {
        if (e >= end) continue;
        frames.insert(first_frame_at(e, fps));
    }
    return frames;
}

class SeekTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::gl_context(kWidth, kHeight).ok());
        ASSERT_EQ(test_support::gl_context().width(), kWidth) << "another test made the context first";
        platform::set_data_dir(SHOW_BINARY_DIR "/data");
        ASSERT_TRUE(check_data_files());
        glViewport(0, 0, kWidth, kHeight);
        testing::internal::CaptureStdout();  // the loaders' log
        show_init();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(SeekTest, FrameAfterReplayIsTheRunsOwnFrame) {
    // Seeds and frame rates: the replay runs at the rate the run drew at.
    const struct {
        uint32_t seed;
        int fps;
    } runs[] = {{1, 30}, {5, 24}, {9, 20}};
    for (const auto& run : runs) {
        const uint32_t seed = run.seed;
        const int fps = run.fps;
        const std::set<long> wanted = frames_to_check(fps);
        ASSERT_GT(wanted.size(), 40u);
        // The run from 0, as show_capture draws it: read back, then clear.
        show_srand(seed);
        show_rewind();
        std::map<long, std::vector<unsigned char>> from_zero;
        for (long k = 0;; ++k) {
            const int r = show_frame(frame_time(k, fps));
            if (r == 0) break;
            if (r != 2) continue;
            if (wanted.count(k)) from_zero[k] = read_frame();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        std::set<std::vector<unsigned char>> distinct;
        for (const auto& f : from_zero) distinct.insert(f.second);
        EXPECT_GT(distinct.size(), from_zero.size() / 2) << "the frames checked must show different pictures";

        // Each frame again, reached by a seek.
        for (const auto& f : from_zero) {
            show_rewind();
            const double t = frame_time(f.first, fps);
            ASSERT_EQ(show_replay(t, fps), f.first);
            ASSERT_EQ(show_frame(t), 2) << "seed " << seed << " at " << t;
            const std::vector<unsigned char> seeked = read_frame();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            size_t differ = 0;
            for (size_t i = 0; i < seeked.size(); ++i) differ += seeked[i] != f.second[i];
            EXPECT_EQ(differ, 0u) << "seed " << seed << ", frame " << f.first << " at " << t << " s, " << fps << " fps";
        }
    }
}

TEST(FrameGridTest, TimesMapToTheFrameAtOrAfterThem) {
    struct Case {
        double t;
        int fps;
        long frame;
    };
    const Case cases[] = {
        {0.0, 60, 0},      {-1.0, 60, 0},     {14.2, 60, 852},  // 14.2 * 60 is 852.0000000000001
        {14.2, 30, 426},   {0.005, 60, 1},    {37.5, 60, 2250}, {89.9, 60, 5394},
        {1.0 / 3.0, 30, 10}, {0.1, 70, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_frame_at(c.t, c.fps), c.frame) << c.t << " at " << c.fps;
        EXPECT_GE(frame_time(c.frame, c.fps) + 1e-6, c.t);
    }
}

}  // namespace
