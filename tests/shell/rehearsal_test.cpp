// Rehearsal mode driven through the show window's procedure, in process, on
// the generated data pack with the music playing into SDL's dummy driver.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "effects/show_effects.h"
#include "platform/audio.h"
#include "platform/data_files.h"
#include "platform/runtime_random.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "shell/rehearsal.h"
#include "shell/shell.h"
#include "shell/show_data.h"
#include "support/temp_dir.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

// What the loop presented last: the pixels (bottom row first) and how many frames.
std::vector<unsigned char> g_presented;
int g_presents = 0;
std::vector<double> g_presented_times;

std::vector<unsigned char> read_frame() {
    std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

void present() {
    g_presented = read_frame();
    ++g_presents;
    g_presented_times.push_back(rehearsal_frame_time());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Lit pixels of the presented frame in rows [top, bottom) counted from the top.
int lit_rows(int top, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &g_presented[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            lit += p[0] > 40 || p[1] > 40 || p[2] > 40;
        }
    return lit;
}

class RehearsalTest : public ::testing::Test {
protected:
    static platform::window* window;
    static platform::audio_handle music;

    static void SetUpTestSuite() {
        std::string reason;
        ASSERT_TRUE(platform::video_open(reason)) << reason;
        testing::internal::CaptureStdout();  // the loaders' log
        window = platform::create_window("rehearsal", 0, 0, kWidth, kHeight, false, shell_window_proc);
        platform::set_data_dir(SHOW_BINARY_DIR "/data");
        show_srand(4);
        const bool files = check_data_files();
        if (files) show_init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(files);
        ASSERT_TRUE(platform::audio_open_device(-1, 44100, 0)) << platform::audio_error_text();
        music = platform::audio_stream_from_file(MUSIC_DATA_NAME, 0, 0, 0);
        ASSERT_NE(music, 0u) << platform::audio_error_text();
        ASSERT_TRUE(platform::audio_start());
    }
    static void TearDownTestSuite() {
        platform::audio_release();
        platform::send_message(window, {platform::MSG_CLOSE, 0});
        platform::video_close();
    }
    void SetUp() override {
        ASSERT_TRUE(shell_has_context());
        g_presents = 0;
        g_presented_times.clear();
        use_show_tables(builtin_tables());
    }
    void TearDown() override { rehearsal_end(); }

    static const player_tables& builtin_tables() {
        static const player_tables t{schedule, sync_events, SYNC_EVENT_COUNT, overlay_cues, OVERLAY_CUE_COUNT};
        return t;
    }
    void begin(double start, const std::string& script_path = "", show_script* script = nullptr) {
        rehearsal_config c;
        c.fps = 60;
        c.music = music;
        c.script_path = script_path;
        c.script = script;
        rehearsal_begin(c, start);
    }
    void key(int code) { platform::send_message(window, {platform::MSG_KEY, code}); }
    int pass() { return rehearsal_frame(present); }
};

platform::window* RehearsalTest::window = nullptr;
platform::audio_handle RehearsalTest::music = 0;

TEST_F(RehearsalTest, PauseKeepsTheShowTimeAndTheMusicPosition) {
    testing::internal::CaptureStdout();
    begin(5.0);
    EXPECT_EQ(pass(), 2);
    EXPECT_EQ(g_presented_times.back(), 5.0) << "the first frame after a start is drawn at the start";
    platform::sleep_ms(150);
    pass();
    key('p');
    ASSERT_TRUE(rehearsal_paused());
    const double t = rehearsal_time();
    const double position = platform::audio_position_seconds(music);
    EXPECT_EQ(t, g_presented_times.back()) << "paused on the frame on the screen";
    EXPECT_GT(t, 5.1);
    EXPECT_NEAR(position, t, 1.0) << "the music went along with the picture";

    const int presents = g_presents;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pass(), 1);
        platform::sleep_ms(20);
    }
    EXPECT_EQ(rehearsal_time(), t);
    EXPECT_EQ(platform::audio_position_seconds(music), position);
    EXPECT_EQ(g_presents, presents) << "nothing is drawn while paused";

    key(platform::KEY_PAUSE);
    EXPECT_FALSE(rehearsal_paused());
    // Both go on again. Wait for both rather than for a fixed time: a busy
    // machine may run the audio thread late, and a device that queues its
    // whole buffer at once (WASAPI's, on Windows) moves the mixed position
    // ahead of the clock.
    for (int i = 0; i < 300 && (platform::audio_position_seconds(music) <= t + 0.1 || rehearsal_time() <= t + 0.1); ++i)
        platform::sleep_ms(10);
    pass();
    EXPECT_GT(rehearsal_time(), t + 0.1);
    EXPECT_GT(platform::audio_position_seconds(music), t + 0.1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Rehearsal: paused at"), std::string::npos) << log;
}

// Each seek presents the picture a run from 0 at 60 frames per second shows
// at its frame: that frame, or when it draws nothing (the clouds' first frame,
// where PageDown from efekt_08 lands) the last frame the run drew before it.
TEST_F(RehearsalTest, SeekKeysLandOnTheFrameOfARunFromZero) {
    struct Case {
        double from;  // paused there
        int key;
        double target;
    };
    const Case cases[] = {
        {20.0, platform::KEY_RIGHT, 21.0},    {20.0, platform::KEY_LEFT, 19.0},     {20.0, platform::KEY_UP, 30.0},
        {20.0, platform::KEY_DOWN, 10.0},     {20.0, platform::KEY_PAGE_DOWN, 22.0}, {20.0, platform::KEY_PAGE_UP, 14.2},
        {20.0, platform::KEY_HOME, 0.0},      {60.0, platform::KEY_PAGE_DOWN, 63.0},
    };
    // The run from 0, drawn frame by frame: the picture it shows at each target.
    std::map<long, std::vector<unsigned char>> run;
    for (const Case& c : cases) run[first_frame_at(c.target, 60)];
    show_rewind();
    std::vector<unsigned char> shown;
    for (long k = 0; k <= run.rbegin()->first; ++k) {
        if (show_frame(frame_time(k, 60)) == 2) {
            shown = read_frame();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (run.count(k)) run[k] = shown;
    }

    testing::internal::CaptureStdout();
    begin(20.0);
    key('p');
    for (const Case& c : cases) {
        rehearsal_seek(c.from);
        pass();
        const int presents = g_presents;
        key(c.key);
        const long frame = first_frame_at(c.target, 60);
        EXPECT_EQ(rehearsal_time(), frame_time(frame, 60)) << c.target;
        EXPECT_TRUE(rehearsal_paused());
        pass();
        if (run[frame].empty()) {  // 0 s: before the first effect, nothing is drawn
            EXPECT_EQ(g_presents, presents) << c.target;
            continue;
        }
        EXPECT_EQ(g_presents, presents + 1) << c.target;  // not ASSERT: that would leave the log captured
        EXPECT_TRUE(g_presented == run[frame]) << "the picture after the seek to " << c.target;
        EXPECT_EQ(rehearsal_frame_time(), frame_time(frame, 60)) << "the keys go on from the seek's time";
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(RehearsalTest, LoopWrapsToTheStartOfTheEffectsWindow) {
    testing::internal::CaptureStdout();
    begin(13.95);
    key('p');
    key('l');
    ASSERT_TRUE(rehearsal_looping());
    key('p');
    for (int i = 0; i < 400 && (g_presented_times.empty() || g_presented_times.back() > 1.0); ++i) {
        pass();
        platform::sleep_ms(2);
    }
    ASSERT_GE(g_presented_times.size(), 2u);
    EXPECT_EQ(g_presented_times.back(), 0.1) << "the loop starts over at efekt_01's start";
    for (size_t i = 0; i + 1 < g_presented_times.size(); ++i) EXPECT_LT(g_presented_times[i], 14.2);
    EXPECT_EQ(schedule_index, 0);
    key('l');
    EXPECT_FALSE(rehearsal_looping());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Rehearsal: looping efekt_01 from 0.1 to 14.2"), std::string::npos) << log;
}

TEST_F(RehearsalTest, TheEndPausesOnTheLastFrameAndKeysStillMoveTheShow) {
    testing::internal::CaptureStdout();
    begin(89.9);
    for (int i = 0; i < 500 && !rehearsal_paused(); ++i) {
        EXPECT_NE(pass(), 0) << "the show does not end by itself";
        platform::sleep_ms(2);
    }
    ASSERT_TRUE(rehearsal_paused());
    // The frame on the screen when the clock passed the end: how close to 90 s it is depends on
    // how long the frames took (a slow machine skips further), so only its side of the end is fixed.
    const double last = g_presented_times.back();
    EXPECT_LT(last, 90.0);
    EXPECT_GE(last, 89.9);
    EXPECT_EQ(rehearsal_time(), last) << "held on the frame on the screen";
    key(platform::KEY_LEFT);
    EXPECT_EQ(rehearsal_time(), frame_time(first_frame_at(last - 1.0, 60), 60));
    pass();
    EXPECT_EQ(g_presented_times.back(), rehearsal_time());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Rehearsal: the end of the show; paused on the last frame"), std::string::npos) << log;
}

TEST_F(RehearsalTest, HeadsUpLineAppearsInThePictureAndLeavesNoTrace) {
    begin(2.0);  // the logo is still dark and the veil's bars wait: a black frame
    key('p');
    pass();
    ASSERT_EQ(g_presents, 1);
    ASSERT_TRUE(rehearsal_has_font());
    EXPECT_EQ(lit_rows(0, kHeight), 0);

    key('h');
    EXPECT_TRUE(rehearsal_hud_shown());
    pass();
    ASSERT_EQ(g_presents, 2);
    EXPECT_GT(lit_rows(0, 20), 60) << "text on the line";
    // Longer than the 160 px window holds (19 glyphs): wrapped onto the lines below, the rest untouched.
    EXPECT_GT(lit_rows(16, 32), 40) << "wrapped";
    EXPECT_EQ(lit_rows(80, kHeight), 0) << "four lines high at most";
    EXPECT_EQ(rehearsal_hud_text(2.0).rfind("2.00 efekt_01 sync 0 \"start\" cue 0 \"cakanie\" ", 0), 0u)
        << rehearsal_hud_text(2.0);

    key('h');
    pass();
    EXPECT_EQ(lit_rows(0, kHeight), 0);
}

TEST_F(RehearsalTest, WithoutTheFontTheLineIsOnlyMissing) {
    test_support::temp_dir empty;
    const std::string saved = platform::data_dir();
    platform::set_data_dir(empty.path());
    testing::internal::CaptureStdout();
    begin(2.0);
    platform::set_data_dir(saved);
    key('p');
    key('h');
    pass();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(rehearsal_has_font());
    EXPECT_NE(log.find("Rehearsal: no heads-up font"), std::string::npos) << log;
    ASSERT_EQ(g_presents, 1);
    EXPECT_EQ(lit_rows(0, kHeight), 0);
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The text written to dir/show.script and its tables played, as --script does.
std::string play_file(const test_support::temp_dir& dir, const std::string& text, show_script& script) {
    const std::string path = dir.path() + "/show.script";
    write_text(path, text);
    std::string error;
    EXPECT_TRUE(read_script_file(path, script, error)) << error;
    use_show_tables(script.tables());
    return path;
}

TEST_F(RehearsalTest, ScriptChangesAreReadAgainAndABadOneKeepsTheTables) {
    test_support::temp_dir dir;
    show_script script;
    const std::string original = format_script(builtin_tables());
    const std::string path = play_file(dir, original, script);

    testing::internal::CaptureStdout();
    begin(20.0, path, &script);
    key('p');
    pass();
    EXPECT_FALSE(rehearsal_check_script()) << "unchanged";

    const std::string changed =
        replaced(replaced(original, "\"plum1\"", "\"plum one\""), "schedule efekt_03 22", "schedule efekt_03 21");
    write_text(path, changed);
    EXPECT_TRUE(rehearsal_check_script());
    EXPECT_STREQ(show_tables().sync_events[1].label, "plum one");
    EXPECT_EQ(show_tables().schedule[2].start, 21.0);
    EXPECT_EQ(rehearsal_time(), 20.0) << "the same time under the new tables";
    EXPECT_TRUE(rehearsal_script_error().empty());

    write_text(path, replaced(changed, "schedule efekt_03 21", "schedule efekt_02 21"));
    EXPECT_FALSE(rehearsal_check_script());
    EXPECT_STREQ(show_tables().sync_events[1].label, "plum one");
    EXPECT_EQ(show_tables().schedule[2].effect, &the_efekt_03);
    EXPECT_EQ(show_tables().schedule[2].start, 21.0);
    const std::string problem = path + ":7: efekt_02 is scheduled twice (also on line 6)";
    EXPECT_EQ(rehearsal_script_error(), problem);
    EXPECT_NE(rehearsal_hud_text(20.0).find("\nscript not reloaded: " + problem), std::string::npos);

    // A folder put in the file's place is named, the tables kept.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(rehearsal_check_script());
    EXPECT_EQ(rehearsal_script_error(), path + ":0: a folder, not a script file");
    EXPECT_EQ(show_tables().schedule[2].start, 21.0);
    std::filesystem::remove(path);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Script reloaded: " + path), std::string::npos) << log;
    EXPECT_NE(log.find("Script not reloaded: " + problem), std::string::npos) << log;
}

// A refused reload is shown on the picture with the heads-up line off, its
// long message broken into lines that fit the window.
TEST_F(RehearsalTest, ARefusedReloadIsShownWithTheLineOffAndWraps) {
    test_support::temp_dir dir;
    show_script script;
    const std::string original = format_script(builtin_tables());
    const std::string path = play_file(dir, original, script);
    testing::internal::CaptureStdout();
    begin(2.0, path, &script);  // a black frame
    key('p');
    pass();
    ASSERT_FALSE(rehearsal_hud_shown());
    EXPECT_EQ(lit_rows(0, kHeight), 0);
    write_text(path, replaced(original, "schedule efekt_03 22", "schedule efekt_02 22"));
    EXPECT_FALSE(rehearsal_check_script());
    pass();
    testing::internal::GetCapturedStdout();
    // 160 px hold 19 glyphs a line: "script not reloaded: DIR/show.script:7: ..." takes several.
    EXPECT_GT(lit_rows(0, 16), 40) << "the first line";
    EXPECT_GT(lit_rows(16, 32), 40) << "the message goes on below, wrapped";
    EXPECT_GT(lit_rows(32, 48), 40);
}

// A file saved after the show read its tables and before the rehearsal began
// (the show takes seconds to start up) is played from the first check on.
TEST_F(RehearsalTest, AScriptSavedWhileTheShowStartsIsReadAtTheFirstCheck) {
    test_support::temp_dir dir;
    show_script script;
    const std::string original = format_script(builtin_tables());
    const std::string path = play_file(dir, original, script);
    write_text(path, replaced(original, "schedule efekt_03 22", "schedule efekt_03 21"));

    testing::internal::CaptureStdout();
    begin(20.0, path, &script);
    EXPECT_TRUE(rehearsal_check_script());
    EXPECT_EQ(show_tables().schedule[2].start, 21.0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Script reloaded: " + path), std::string::npos) << log;
}

// A file handed over while rehearsing (as a page gets one dropped on it): read
// at once whatever its time stamp, kept on a problem, then watched instead.
TEST_F(RehearsalTest, AScriptHandedOverIsReadAtOnce) {
    test_support::temp_dir dir;
    const std::string good = dir.path() + "/good.script", bad = dir.path() + "/bad.script";
    const std::string missing = dir.path() + "/missing.script";
    const std::string original = format_script(builtin_tables());
    write_text(good, replaced(original, "schedule efekt_03 22", "schedule efekt_03 21"));
    write_text(bad, replaced(original, "schedule efekt_03 22", "schedule efekt_02 22"));
    show_script script;

    testing::internal::CaptureStdout();
    begin(20.0, "", &script);  // started without a script file
    key('p');
    pass();
    EXPECT_TRUE(rehearsal_load_script(good));
    EXPECT_EQ(show_tables().schedule[2].start, 21.0);
    EXPECT_EQ(rehearsal_time(), 20.0) << "the same time under the new tables";
    EXPECT_FALSE(rehearsal_check_script()) << "the new file is watched; unchanged";

    EXPECT_FALSE(rehearsal_load_script(bad));
    EXPECT_EQ(rehearsal_script_error(), bad + ":7: efekt_02 is scheduled twice (also on line 6)");
    EXPECT_EQ(show_tables().schedule[2].start, 21.0) << "the tables in use are kept";
    EXPECT_FALSE(rehearsal_load_script(missing));
    EXPECT_EQ(rehearsal_script_error(), missing + ": cannot be read");

    EXPECT_TRUE(rehearsal_load_script(good)) << "the same file again, unchanged: read all the same";
    EXPECT_TRUE(rehearsal_script_error().empty());
    EXPECT_EQ(rehearsal_time(), 20.0);
    testing::internal::GetCapturedStdout();
}

}  // namespace
