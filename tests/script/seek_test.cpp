// Exact seek: after a rewind and a replay to a frame, the player draws the
// very frame a run from 0 at the same rate draws there, for several seeds, in
// every effect's window and right at each sync event and cue.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/show_effects.h"
#include "platform/data_files.h"
#include "platform/runtime_random.h"
#include "script/player.h"
#include "script/seek.h"
#include "shell/show_data.h"
#include "support/gl_context.h"

namespace {

// The frame buffer as read back, RGBA bottom row first.
std::vector<unsigned char> read_frame() {
    const platform::offscreen_gl& ctx = test_support::gl_context();
    std::vector<unsigned char> px(static_cast<size_t>(ctx.width()) * ctx.height() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, ctx.width(), ctx.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

void clear_frame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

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

// The pictures a run from 0 at fps shows at the wanted frames, as
// show_capture records it (read back, then cleared): at a frame that draws
// nothing, the last picture drawn before it (empty: none yet). Without
// rewind, the run starts from wherever the show stands.
std::map<long, std::vector<unsigned char>> run_from_zero(const std::set<long>& wanted, int fps, bool rewind = true) {
    if (rewind) show_rewind();
    std::map<long, std::vector<unsigned char>> shown;
    std::vector<unsigned char> picture;
    for (long k = 0; k <= *wanted.rbegin(); ++k) {
        const int r = show_frame(frame_time(k, fps));
        if (r == 0) break;
        if (r == 2) {
            picture = read_frame();
            clear_frame();
        }
        if (wanted.count(k)) shown[k] = picture;
    }
    return shown;
}

// The picture shown at frame k reached by a seek: the frame itself or, when
// it draws nothing, the run's last picture before it.
std::vector<unsigned char> seek_picture(long k, int fps, int* drew = nullptr) {
    show_rewind();
    const double t = frame_time(k, fps);
    long last_drawn = -1;
    EXPECT_EQ(show_replay(t, fps, &last_drawn), k);
    std::vector<unsigned char> picture;
    const int r = show_frame(t);
    if (drew) *drew = r == 2;
    if (r == 2) {
        picture = read_frame();
        clear_frame();
    } else {
        show_redraw_last(last_drawn, k, t, fps, [&] { picture = read_frame(); });
    }
    return picture;
}

size_t differing_bytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ;
}

int lit_pixels(const std::vector<unsigned char>& rgba) {
    int lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += rgba[i] > 8 || rgba[i + 1] > 8 || rgba[i + 2] > 8;
    return lit;
}

// Whatever size the program's shared context has: these tests pass run one by
// one or all in one process.
class SeekTest : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::offscreen_gl& ctx = test_support::gl_context();
        ASSERT_TRUE(ctx.ok());
        platform::set_data_dir(SHOW_BINARY_DIR "/data");
        ASSERT_TRUE(check_data_files());
        glViewport(0, 0, ctx.width(), ctx.height());
        testing::internal::CaptureStdout();  // the loaders' log
        show_init();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { use_show_tables(builtin); }
    const player_tables builtin{schedule, sync_events, SYNC_EVENT_COUNT, overlay_cues, OVERLAY_CUE_COUNT};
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
        show_srand(seed);
        const auto from_zero = run_from_zero(wanted, fps);
        std::set<std::vector<unsigned char>> distinct;
        for (const auto& f : from_zero) distinct.insert(f.second);
        EXPECT_GT(distinct.size(), from_zero.size() / 2) << "the frames checked must show different pictures";

        // Each frame again, reached by a seek; frames that draw nothing too
        // (the clouds' first frame at 63 s among them).
        int silent = 0;
        for (const auto& f : from_zero) {
            int drew = 0;
            const std::vector<unsigned char> seeked = seek_picture(f.first, fps, &drew);
            silent += !drew && !f.second.empty();
            EXPECT_EQ(differing_bytes(seeked, f.second), 0u)
                << "seed " << seed << ", frame " << f.first << " at " << frame_time(f.first, fps) << " s, " << fps
                << " fps" << (drew ? "" : " (draws nothing)");
        }
        EXPECT_GE(silent, 1) << "a frame that draws nothing was checked";
    }
}

// The page draws frames of every window before it plays, so that a software
// GPU builds its routines then: the run that follows is the run from 0.
TEST_F(SeekTest, WarmUpLeavesTheShowWhereLoadingLeftIt) {
    const int fps = 30;
    show_srand(3);
    const std::set<long> wanted = frames_to_check(fps);
    const auto from_zero = run_from_zero(wanted, fps);
    show_warm_up(fps);
    const auto after_warm_up = run_from_zero(wanted, fps, false);  // played on at once, as the shell does
    ASSERT_EQ(after_warm_up.size(), from_zero.size());
    for (const auto& f : from_zero)
        EXPECT_EQ(differing_bytes(after_warm_up.at(f.first), f.second), 0u)
            << "frame " << f.first << " at " << frame_time(f.first, fps) << " s";
}

// A start whose first frames draw nothing (the clouds' first frame, and at
// more than 70 frames per second the frames where no step of theirs is due)
// shows the picture the run shows there: the last it drew before the start.
TEST_F(SeekTest, StartOnFramesThatDrawNothingShowsTheRunsLastPicture) {
    // Flares, set going at once by twelve early sync events, then the clouds from 1 s.
    schedule_entry entries[] = {{&the_efekt_03, 0.1}, {&the_efekt_09, 1.0}, {nullptr, 1.5}, {nullptr, 999.0}};
    std::vector<sync_event> events{{0.0, "start"}};
    for (int i = 1; i <= 12; ++i) events.push_back({0.001 * i, "early"});
    events.push_back({9999.0, "end"});
    const overlay_cue cues[] = {{0.0, 1.0, 0.0, 0, "hold"}, {9999.0, 1.0, 0.0, 0, "end"}};
    use_show_tables({entries, events.data(), static_cast<int>(events.size()), cues, 2});
    for (const int fps : {60, 1000}) {
        std::set<long> wanted;
        for (long k = first_frame_at(0.98, fps); k < first_frame_at(1.04, fps); ++k) wanted.insert(k);
        show_srand(11);
        const auto from_zero = run_from_zero(wanted, fps);
        int silent = 0, silent_on_flares = 0;  // the clouds' first frames show the flares' last picture
        for (const auto& f : from_zero) {
            int drew = 0;
            const std::vector<unsigned char> seeked = seek_picture(f.first, fps, &drew);
            silent += !drew;
            silent_on_flares += !drew && lit_pixels(f.second) > 0;
            EXPECT_EQ(differing_bytes(seeked, f.second), 0u)
                << "frame " << f.first << " at " << frame_time(f.first, fps) << " s, " << fps << " fps"
                << (drew ? "" : " (draws nothing)");
        }
        EXPECT_GE(silent, fps == 60 ? 1 : 30) << fps << " fps";
        EXPECT_GE(silent_on_flares, fps == 60 ? 1 : 14) << fps << " fps";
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
