// The frame step every program draws the show through (show_run), in a
// window of its own on the generated data pack: after a start, a first frame
// that draws nothing shows the run's last picture before it, once, with that
// picture's time; nothing else is ever presented twice or out of turn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "effects/show_effects.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/seek.h"
#include "shell/shell.h"
#include "shell/show_session.h"

namespace {

constexpr int kWidth = 96, kHeight = 72;

struct presented {
    double at;
    std::vector<unsigned char> pixels;
};

std::vector<unsigned char> read_frame() {
    std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

class ShowRunTest : public ::testing::Test {
protected:
    static platform::window* window;

    static void SetUpTestSuite() {
        std::string reason;
        ASSERT_TRUE(platform::video_open(reason)) << reason;
        testing::internal::CaptureStdout();  // the loaders' log
        window = platform::create_window("show_run", 0, 0, kWidth, kHeight, false, shell_window_proc);
        use_show_tables(builtin_tables());  // whatever tests before left in use
        show_setup setup;
        setup.data_dir = SHOW_BINARY_DIR "/data";
        setup.seeded = true;
        setup.seed = 11;
        const bool loaded = show_load(setup);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
    }
    static void TearDownTestSuite() {
        platform::send_message(window, {platform::MSG_CLOSE, 0});
        platform::video_close();
    }
    void SetUp() override {
        ASSERT_TRUE(shell_has_context());
        // The flares, set going at once by twelve early sync events, then from
        // 1 s the clouds, whose first frame draws nothing: short runs from 0.
        use_show_tables({entries, events.data(), static_cast<int>(events.size()), cues, 2});
    }
    void TearDown() override { use_show_tables(builtin_tables()); }

    static const player_tables& builtin_tables() {
        static const player_tables t{schedule, sync_events, SYNC_EVENT_COUNT, overlay_cues, OVERLAY_CUE_COUNT};
        return t;
    }

    // Steps frames from..to-1 of the run at fps, as the programs do; what was presented.
    static std::vector<presented> steps(show_run& run, long from, long to, int fps) {
        std::vector<presented> shown;
        const std::function<void(double)> present = [&](double at) {
            shown.push_back({at, read_frame()});
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        };
        for (long k = from; k < to; ++k) EXPECT_NE(run.step(frame_time(k, fps), present), FRAME_SHOW_OVER);
        return shown;
    }

    schedule_entry entries[4] = {{&the_efekt_03, 0.1}, {&the_efekt_09, 1.0}, {nullptr, 1.5}, {nullptr, 999.0}};
    std::vector<sync_event> events = [] {
        std::vector<sync_event> e{{0.0, "start"}};
        for (int i = 1; i <= 12; ++i) e.push_back({0.001 * i, "early"});
        e.push_back({9999.0, "end"});
        return e;
    }();
    const overlay_cue cues[2] = {{0.0, 1.0, 0.0, 0, "hold"}, {9999.0, 1.0, 0.0, 0, "end"}};
};

platform::window* ShowRunTest::window = nullptr;

TEST_F(ShowRunTest, StartsPresentWhatARunFromZeroShows) {
    const struct {
        int fps;
        double start;
        size_t presents;    // in the first two steps from the start
        double first_at;    // the time of the first picture presented
        bool from_before;   // that picture is the run's last one before the start
    } cases[] = {
        {60, 1.0, 2, 59.0 / 60, true},  // the clouds' first frame: the flares' last picture, then the clouds
        {1000, 1.0, 1, 0.999, true},    // and the next frame, with no step of theirs due, presents nothing
        {60, 0.5, 2, 0.5, false},       // a start on a frame that draws: that frame
        {60, 0.0, 0, 0.0, false},       // before the first effect nothing is drawn, nor was anything before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps from " + std::to_string(c.start));
        const long first = first_frame_at(c.start, c.fps);
        show_rewind();
        show_run from_zero;
        const std::vector<presented> run = steps(from_zero, 0, first + 2, c.fps);

        show_rewind();
        show_run started;
        ASSERT_EQ(started.start_at(c.start, c.fps), first);
        const std::vector<presented> shown = steps(started, first, first + 2, c.fps);
        ASSERT_EQ(shown.size(), c.presents);
        if (shown.empty()) continue;
        EXPECT_DOUBLE_EQ(shown[0].at, c.first_at);
        // Each picture is the one the run from 0 presented at that time.
        for (const presented& p : shown) {
            const presented* same = nullptr;
            for (const presented& r : run)
                if (r.at == p.at) same = &r;
            ASSERT_NE(same, nullptr) << "the run presented nothing at " << p.at;
            EXPECT_TRUE(same->pixels == p.pixels) << "picture at " << p.at;
        }
        EXPECT_EQ(shown[0].at < c.start, c.from_before);
    }
}

}  // namespace
