// The three programs run as real processes, headless on SDL's offscreen and
// dummy or disk drivers: start-up order, the failure paths and their exit
// codes, and a whole ending of the show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/process_fixtures.h"
#include "support/mp3_fixture.h"

namespace {

using process_fixtures::run_show_process;
using process_fixtures::words;
using process_fixtures::write_data_folder;

// SDL's disk driver: the sound written to the file raw instead of played.
words sound_to_file(const std::string& raw) {
    return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw};
}

std::string read_raw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(ShellProcessTest, MissingDataFileStopsBeforeAnyAudio) {
    for (const char* missing : {"data\\music.mp3", "data\\GOODLUCK.PNG", "data\\G3.PNG"}) {
        test_support::temp_dir dir;
        write_data_folder(dir, "x", missing);
        const std::string raw = dir.path() + "/audio.raw";
        auto r = run_show_process("show_windowed", dir, {}, sound_to_file(raw));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(std::string("File not found: ") + missing + "\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("File not found: ", r.output.find("File not found: ") + 1), std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("Error("), std::string::npos) << r.output;
        EXPECT_FALSE(exists(raw)) << "the audio device was opened";
    }
}

TEST(ShellProcessTest, ProgramsDifferInWindowSettings) {
    struct {
        const char* program;
        const char* fullscreen_line;  // null: none expected
    } cases[] = {
        {"show_console", "Switching to fullscreen 640,480.\n"},
        {"show_fullscreen", "Switching to fullscreen 1024,768.\n"},  // the offscreen desktop's size
        {"show_windowed", nullptr},
    };
    for (const auto& c : cases) {
        test_support::temp_dir dir;
        write_data_folder(dir, "x", "data\\G3.PNG");
        auto r = run_show_process(c.program, dir, {});
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(r.output.rfind("Selected pixel format: ", 0), 0u) << r.output;
        if (c.fullscreen_line)
            EXPECT_NE(r.output.find(c.fullscreen_line), std::string::npos) << c.program << "\n" << r.output;
        else
            EXPECT_EQ(r.output.find("Switching to fullscreen"), std::string::npos) << r.output;
    }
}

TEST(ShellProcessTest, NoDisplayOrNoSoundOrBadMusicExitWithTheirMessage) {
    test_support::temp_dir dir;
    write_data_folder(dir, std::string(4000, '\x5a'));
    struct {
        const char* video;
        const char* audio;
        const char* expected;
    } cases[] = {
        {"no_such_driver", "dummy", "No display to show on"},
        {"offscreen", "no_such_driver", "Error(3): Can't initialize sound device\n"},
        {"offscreen", "dummy", "Can't play the music file\n"},
    };
    for (const auto& c : cases) {
        const words env = {std::string("SDL_VIDEODRIVER=") + c.video, std::string("SDL_AUDIODRIVER=") + c.audio};
        auto r = run_show_process("show_windowed", dir, {}, env);
        EXPECT_EQ(r.status, 1) << c.video << " " << c.audio << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.video << " " << c.audio << "\n" << r.output;
    }
}

// A driver that gives no context (or one that cannot be made current) stops
// the start-up like an unusable pixel format: the reason, exit 1, nothing
// loaded or played.
TEST(ShellProcessTest, NoGlContextIsAStartUpFailure) {
    test_support::temp_dir dir;
    write_data_folder(dir, test_support::make_tone_mp3(2.0, 440.0, 0.5));
    const std::string raw = dir.path() + "/audio.raw";
    struct {
        const char* fault;
        const char* message;
    } cases[] = {
        {"create", "OpenGL context cannot be created: no usable OpenGL driver (test fault)\n"},
        {"make_current", "OpenGL context cannot be made current: the context was lost (test fault)\n"},
    };
    for (const auto& c : cases) {
        // The sanitizer runtime is not the first library once the shim is preloaded.
        const char* asan = std::getenv("ASAN_OPTIONS");
        words env = sound_to_file(raw);
        env.insert(env.end(), {"LD_PRELOAD=" GL_FAULT_SHIM, std::string("SHOW_GL_FAULT=") + c.fault,
                               std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
        auto r = run_show_process("show_windowed", dir, {"--start", "88"}, env);
        EXPECT_EQ(r.status, 1) << c.fault << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.fault << "\n" << r.output;
        EXPECT_EQ(r.output.find("texture transferred"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("3DS Loader"), std::string::npos) << r.output;
        EXPECT_FALSE(exists(raw)) << c.fault << ": the audio device was opened";
    }
}

// --write-script writes the compiled-in tables and ends; a script that cannot
// be played stops the program with its line and problem before any window or sound.
TEST(ShellProcessTest, ScriptsAreWrittenAndBadOnesRefusedWithTheirLine) {
    test_support::temp_dir dir;
    write_data_folder(dir, "x");
    const std::string script = dir.path() + "/show.script";
    auto w = run_show_process("show_windowed", dir, {"--write-script", script});
    EXPECT_EQ(w.status, 0) << w.output;
    std::string text = read_raw(script);
    EXPECT_NE(text.find("\nschedule efekt_03 22\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncue 25.3 1 0.01 1 \"po   pf1 - f.in\"\n"), std::string::npos) << text;

    const std::string bad = dir.path() + "/bad.script";
    const size_t at = text.find("schedule efekt_03");
    ASSERT_NE(at, std::string::npos);
    std::ofstream(bad, std::ios::binary) << text.replace(at, 17, "schedule efekt_02");
    const std::string raw = dir.path() + "/audio.raw";
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {bad, "Script error: " + bad + ":7: efekt_02 is scheduled twice (also on line 6)\n"},
        {dir.path() + "/none.script", "Script error: " + dir.path() + "/none.script:0: cannot open the file"},
    };
    for (const Case& c : cases) {
        auto r = run_show_process("show_windowed", dir, {"--rehearse", "--script", c.file}, sound_to_file(raw));
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Selected pixel format"), std::string::npos) << "a window was made\n" << r.output;
        EXPECT_FALSE(exists(raw)) << "the audio device was opened";
    }
}

// RMS of each 20 ms window of raw 16-bit stereo output.
std::vector<double> window_levels(const std::string& raw) {
    const size_t frames_per_window = 882;
    std::vector<double> levels;
    const size_t frames = raw.size() / 4;
    for (size_t w = 0; (w + 1) * frames_per_window <= frames; ++w) {
        double sum = 0;
        for (size_t f = w * frames_per_window; f < (w + 1) * frames_per_window; ++f) {
            int16_t left;
            std::memcpy(&left, raw.data() + f * 4, 2);
            sum += double(left) * left;
        }
        levels.push_back(std::sqrt(sum / frames_per_window));
    }
    return levels;
}

TEST(ShellProcessTest, ShowEndsByItselfAtNinetySecondsAndFadesTheMusicOut) {
    test_support::temp_dir dir;
    // A steady tone past the show's end, so that only the volume fade can silence it.
    write_data_folder(dir, test_support::make_tone_mp3(92.0, 440.0, 0.5));
    const std::string raw = dir.path() + "/audio.raw";
    auto r = run_show_process("show_windowed", dir, {"--start", "88"}, sound_to_file(raw));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto format = r.output.find("Selected pixel format: ");
    const auto loader = r.output.find("3DS Loader: ");
    EXPECT_EQ(format, 0u) << r.output;
    EXPECT_NE(loader, std::string::npos) << r.output;
    EXPECT_LT(format, loader);
    EXPECT_EQ(r.output.find("File not found: "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Error("), std::string::npos) << r.output;

    // The output holds about two seconds of the tone at full level, then the
    // fade: it ends well below full level instead of being cut off at full.
    // (How many buffers the fade spans depends on how busy the machine is.)
    const std::vector<double> levels = window_levels(read_raw(raw));
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    size_t last_full = 0, loud_windows = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] > 0.9 * full) {
            last_full = i;
            ++loud_windows;
        }
    }
    EXPECT_GT(loud_windows, 60u) << "about two seconds of music before the end";
    ASSERT_LT(last_full + 1, levels.size()) << "the output was cut off at full level";
    EXPECT_LT(levels.back(), 0.5 * full) << "the output ends without having faded";
}

int count_occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Faults while the show runs, injected into its event queue as SDL delivers
// them: the window manager's close ends the show as Escape does (music faded,
// exit 0) long before its end; a removed sound device is logged once and the
// picture goes on to the end.
TEST(ShellProcessTest, WindowClosedOrSoundDeviceRemovedWhileRunning) {
    test_support::temp_dir dir;
    write_data_folder(dir, test_support::make_tone_mp3(92.0, 440.0, 0.5));
    const std::string raw = dir.path() + "/audio.raw";
    const words env = sound_to_file(raw);
    const double full = 0.5 * 32767 / std::sqrt(2.0);

    // Closed one second into a run that would last thirty.
    auto closed = run_show_process(FAULT_RUNNER, dir, {"--start", "60"}, env, {"close", "1"});
    ASSERT_EQ(closed.status, 0) << closed.output;
    EXPECT_NE(closed.output.find("injected close\n"), std::string::npos) << closed.output;
    EXPECT_EQ(closed.output.find("Error("), std::string::npos) << closed.output;
    const std::vector<double> levels = window_levels(read_raw(raw));
    const size_t seconds_of_output = levels.size() / 50;
    EXPECT_LT(seconds_of_output, 15u) << "the show went on after the close";
    ASSERT_FALSE(levels.empty());
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 0.9 * full) << "the music played before the close";
    EXPECT_LT(levels.back(), 0.5 * full) << "the output ends without having faded";

    // Removed half a second into the last three seconds: one line, and the
    // output device (still writing here) ran until the show's end.
    std::remove(raw.c_str());
    auto removed = run_show_process(FAULT_RUNNER, dir, {"--start", "87"}, env, {"sound-removed", "0.5"});
    ASSERT_EQ(removed.status, 0) << removed.output;
    EXPECT_NE(removed.output.find("injected sound-removed\n"), std::string::npos) << removed.output;
    EXPECT_EQ(count_occurrences(removed.output, "Sound stopped: "), 1) << removed.output;
    EXPECT_LT(removed.output.find("injected sound-removed"), removed.output.find("Sound stopped: ")) << removed.output;
    const size_t removed_windows = window_levels(read_raw(raw)).size();
    EXPECT_GT(removed_windows, 2u * 50u) << "the show stopped when the sound did";
}

}  // namespace
