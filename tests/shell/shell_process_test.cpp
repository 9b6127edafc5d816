// The three programs run as real processes, headless: start-up order, the
// failure paths and their exit codes, and a whole ending of the show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "shell/shell.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir.h"

namespace {

using test_support::run_command;

// A data folder with every checked file; pictures and scene are empty files
// (their loaders report and the show goes on), the music is what the test gives.
void write_data_folder(const test_support::temp_dir& dir, const std::string& music, const char* skip = nullptr) {
    for (const char* name : data_files) {
        if (skip && std::string(name) == skip) continue;
        const std::string file = std::string(name).substr(5);  // after "data\"
        dir.write("data/" + file, file == "music.mp3" ? music : std::string());
    }
}

struct run_result {
    int status;
    std::string log;
    double seconds;
};

// program: a name in the build folder or an absolute path; lead: arguments
// before the show's options (the fault runner's).
run_result run_show_process(const std::string& program, const test_support::temp_dir& dir, const std::string& args,
                            const std::string& env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                            const std::string& lead = "") {
    const std::string path = program[0] == '/' ? program : SHOW_BINARY_DIR "/" + program;
    const std::string cmd = "cd '" + dir.path() + "' && env " + env + " '" + path + "' " + lead + " --data '" +
                            dir.path() + "/data' --seed 7 " + args;
    const auto t0 = std::chrono::steady_clock::now();
    run_result r;
    r.status = run_command(cmd, r.log);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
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
        auto r = run_show_process("show_windowed", dir, "",
                                  "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw);
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_NE(r.log.find(std::string("File not found: ") + missing + "\n"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("File not found: ", r.log.find("File not found: ") + 1), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("Error("), std::string::npos) << r.log;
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
        auto r = run_show_process(c.program, dir, "");
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_EQ(r.log.rfind("Selected pixel format: ", 0), 0u) << r.log;
        if (c.fullscreen_line)
            EXPECT_NE(r.log.find(c.fullscreen_line), std::string::npos) << c.program << "\n" << r.log;
        else
            EXPECT_EQ(r.log.find("Switching to fullscreen"), std::string::npos) << r.log;
    }
}

TEST(ShellProcessTest, NoDisplayOrNoSoundOrBadMusicExitWithTheirMessage) {
    test_support::temp_dir dir;
    write_data_folder(dir, std::string(4000, '\x5a'));
    struct {
        const char* env;
        const char* expected;
    } cases[] = {
        {"SDL_VIDEODRIVER=no_such_driver SDL_AUDIODRIVER=dummy", "No display to show on"},
        {"SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no_such_driver", "Error(3): Can't initialize sound device\n"},
        {"SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "Can't play the music file\n"},
    };
    for (const auto& c : cases) {
        auto r = run_show_process("show_windowed", dir, "", c.env);
        EXPECT_EQ(r.status, 1) << c.env << "\n" << r.log;
        EXPECT_NE(r.log.find(c.expected), std::string::npos) << c.env << "\n" << r.log;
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
        const std::string env = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=") + raw +
                                " LD_PRELOAD=" GL_FAULT_SHIM " SHOW_GL_FAULT=" + c.fault +
                                " ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
        auto r = run_show_process("show_windowed", dir, "--start 88", env);
        EXPECT_EQ(r.status, 1) << c.fault << "\n" << r.log;
        EXPECT_NE(r.log.find(c.message), std::string::npos) << c.fault << "\n" << r.log;
        EXPECT_EQ(r.log.find("texture transferred"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("3DS Loader"), std::string::npos) << r.log;
        EXPECT_FALSE(exists(raw)) << c.fault << ": the audio device was opened";
    }
}

// --help and -h print one line per option and exit 0; --version prints the
// program's name and the build's version.
TEST(ShellProcessTest, HelpAndVersion) {
    test_support::temp_dir dir;
    for (const char* program : {"show_console", "show_fullscreen", "show_windowed"}) {
        for (const char* flag : {"--help", "-h"}) {
            std::string log;
            const int status = run_command(std::string("'" SHOW_BINARY_DIR "/") + program + "' " + flag, log);
            EXPECT_EQ(status, 0) << program << " " << flag << "\n" << log;
            EXPECT_EQ(log.rfind("usage: ", 0), 0u) << log;
            for (const char* line : {"\n  --start SECONDS ", "\n  --seed N ", "\n  --data DIR ", "\n  --no-vsync ",
                                     "\n  -h, --help ", "\n  --version "})
                EXPECT_NE(log.find(line), std::string::npos) << program << ": no line for" << line << "\n" << log;
            EXPECT_EQ(log.find("Selected pixel format"), std::string::npos) << "the show started\n" << log;
        }
        std::string log;
        EXPECT_EQ(run_command(std::string("'" SHOW_BINARY_DIR "/") + program + "' --version", log), 0) << log;
        EXPECT_EQ(log, std::string(program) + " " + show_version() + "\n");
    }
    EXPECT_STRNE(show_version(), "unknown");
    EXPECT_STRNE(show_version(), "");
}

// A bad option or value is named with the value, then the usage, exit 2;
// a start at or after the end of the show plays nothing and is refused too.
TEST(ShellProcessTest, BadOptionsAreRefusedNamingOptionAndValue) {
    test_support::temp_dir dir;
    struct {
        const char* args;
        const char* message;
        bool usage;
    } cases[] = {
        {"--start", "--start: the value (SECONDS) is missing", true},
        {"--start -3", "--start: '-3' is not a number of seconds", true},
        {"--start abc", "--start: 'abc' is not a number of seconds", true},
        {"--start 0x10", "--start: '0x10' is not a number of seconds", true},
        {"--start 100000", "--start: '100000' lies beyond the latest show time, 100000 s", true},
        {"--seed x", "--seed: 'x' is not a seed: a whole number from 0 to 4294967295", true},
        {"--seed -1", "--seed: '-1' is not a seed", true},
        {"--seed 4294967296", "--seed: '4294967296' is not a seed", true},
        {"--seed 12345678901234567890123", "--seed: '12345678901234567890123' is not a seed", true},
        {"--data ''", "--data: the name is empty", true},
        {"--script ''", "--script: the name is empty", true},
        {"--bogus", "unknown option '--bogus'", true},
        {"--start 95", "--start: 95 s lies at or after the end of the show (90 s)", false},
        {"--rehearse --start 90", "--start: 90 s lies at or after the end of the show (90 s)", false},
    };
    for (const auto& c : cases) {
        auto r = run_show_process("show_windowed", dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.log;
        EXPECT_NE(r.log.find(std::string("show_windowed: ") + c.message), std::string::npos)
            << c.args << "\n" << r.log;
        EXPECT_EQ(r.log.find("usage:") != std::string::npos, c.usage) << c.args << "\n" << r.log;
        EXPECT_EQ(r.log.find("Selected pixel format"), std::string::npos) << "a window was made\n" << r.log;
    }
}

// One rule for the seed in all four programs: 0 to 4294967295 taken (the
// show then stops at its missing data file, 1), anything else refused (2).
TEST(ShellProcessTest, EveryProgramTakesTheSameSeeds) {
    test_support::temp_dir dir;
    write_data_folder(dir, "x", "data\\G3.PNG");
    const struct {
        const char* seed;
        int status;
    } seeds[] = {{"0", 1}, {"4294967295", 1}, {"4294967296", 2}, {"-1", 2}, {"+5", 2}, {"0x10", 2}};
    const struct {
        const char* name;
        const char* more;  // options of its own
    } programs[] = {{"show_console", ""}, {"show_fullscreen", ""}, {"show_windowed", ""}, {"show_capture", " --size 16x16"}};
    for (const auto& p : programs) {
        const char* program = p.name;
        for (const auto& s : seeds) {
            const auto r = run_show_process(program, dir, std::string("--seed ") + s.seed + p.more);
            EXPECT_EQ(r.status, s.status) << program << " --seed " << s.seed << "\n" << r.log;
            if (s.status == 2) {
                EXPECT_NE(r.log.find(std::string("--seed: '") + s.seed + "' is not a seed"), std::string::npos)
                    << program << "\n" << r.log;
            }
        }
    }
}

// --write-script writes the compiled-in tables and ends; a script that cannot
// be played stops the program with its line and problem before any window or sound.
TEST(ShellProcessTest, ScriptsAreWrittenAndBadOnesRefusedWithTheirLine) {
    test_support::temp_dir dir;
    write_data_folder(dir, "x");
    const std::string script = dir.path() + "/show.script";
    auto w = run_show_process("show_windowed", dir, "--write-script '" + script + "'");
    EXPECT_EQ(w.status, 0) << w.log;
    std::string text = read_raw(script);
    EXPECT_NE(text.find("\nschedule efekt_03 22\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncue 25.3 1 0.01 1 \"po   pf1 - f.in\"\n"), std::string::npos) << text;

    const std::string bad = dir.path() + "/bad.script";
    const size_t at = text.find("schedule efekt_03");
    ASSERT_NE(at, std::string::npos);
    std::ofstream(bad, std::ios::binary) << text.replace(at, 17, "schedule efekt_02");
    const std::string raw = dir.path() + "/audio.raw";
    const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw;
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {bad, "Script error: " + bad + ":7: efekt_02 is scheduled twice (also on line 6)\n"},
        {dir.path() + "/none.script", "Script error: " + dir.path() + "/none.script:0: cannot open the file"},
    };
    for (const Case& c : cases) {
        auto r = run_show_process("show_windowed", dir, "--rehearse --script '" + c.file + "'", env);
        EXPECT_EQ(r.status, 2) << r.log;
        EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("Selected pixel format"), std::string::npos) << "a window was made\n" << r.log;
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
    auto r = run_show_process("show_windowed", dir, "--start 88",
                              "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw);
    ASSERT_EQ(r.status, 0) << r.log;
    const auto format = r.log.find("Selected pixel format: ");
    const auto loader = r.log.find("3DS Loader: ");
    EXPECT_EQ(format, 0u) << r.log;
    EXPECT_NE(loader, std::string::npos) << r.log;
    EXPECT_LT(format, loader);
    EXPECT_EQ(r.log.find("File not found: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Error("), std::string::npos) << r.log;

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
    const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw;
    const double full = 0.5 * 32767 / std::sqrt(2.0);

    // Closed one second into a run that would last thirty.
    auto closed = run_show_process(FAULT_RUNNER, dir, "--start 60", env, "close 1");
    ASSERT_EQ(closed.status, 0) << closed.log;
    EXPECT_NE(closed.log.find("injected close\n"), std::string::npos) << closed.log;
    EXPECT_EQ(closed.log.find("Error("), std::string::npos) << closed.log;
    const std::vector<double> levels = window_levels(read_raw(raw));
    const size_t seconds_of_output = levels.size() / 50;
    EXPECT_LT(seconds_of_output, 15u) << "the show went on after the close";
    ASSERT_FALSE(levels.empty());
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 0.9 * full) << "the music played before the close";
    EXPECT_LT(levels.back(), 0.5 * full) << "the output ends without having faded";

    // Removed half a second into the last three seconds: one line, and the
    // output device (still writing here) ran until the show's end.
    std::remove(raw.c_str());
    auto removed = run_show_process(FAULT_RUNNER, dir, "--start 87", env, "sound-removed 0.5");
    ASSERT_EQ(removed.status, 0) << removed.log;
    EXPECT_NE(removed.log.find("injected sound-removed\n"), std::string::npos) << removed.log;
    EXPECT_EQ(count_occurrences(removed.log, "Sound stopped: "), 1) << removed.log;
    EXPECT_LT(removed.log.find("injected sound-removed"), removed.log.find("Sound stopped: ")) << removed.log;
    const size_t removed_windows = window_levels(read_raw(raw)).size();
    EXPECT_GT(removed_windows, 2u * 50u) << "the show stopped when the sound did";
}

}  // namespace
