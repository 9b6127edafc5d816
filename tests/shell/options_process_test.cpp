// The programs' options, run as real processes on every platform: --help and
// --version, bad options and values refused with their names, and one rule
// for the seed in all four programs.
#include <gtest/gtest.h>

#include <string>

#include "shell/process_fixtures.h"
#include "shell/shell.h"

namespace {

using process_fixtures::run_show_process;
using process_fixtures::words;

std::string joined(const words& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + (a.empty() ? std::string("''") : a);
    return s;
}

// --help and -h print one line per option and exit 0; --version prints the
// program's name (its file's, as started) and the build's version.
TEST(OptionsProcessTest, HelpAndVersion) {
    for (const char* program : {"show_console", "show_fullscreen", "show_windowed"}) {
        const std::string path = process_fixtures::built_program(program);
        for (const char* flag : {"--help", "-h"}) {
            const test_support::program_run r = test_support::run_program(path, {flag});
            EXPECT_EQ(r.status, 0) << program << " " << flag << "\n" << r.output;
            EXPECT_EQ(r.output.rfind("usage: ", 0), 0u) << r.output;
            for (const char* line : {"\n  --start SECONDS ", "\n  --seed N ", "\n  --data DIR ", "\n  --no-vsync ",
                                     "\n  -h, --help ", "\n  --version "})
                EXPECT_NE(r.output.find(line), std::string::npos)
                    << program << ": no line for" << line << "\n" << r.output;
            EXPECT_EQ(r.output.find("Selected pixel format"), std::string::npos) << "the show started\n" << r.output;
        }
        const test_support::program_run r = test_support::run_program(path, {"--version"});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, program + std::string(test_support::kProgramSuffix) + " " + show_version() + "\n");
    }
    EXPECT_STRNE(show_version(), "unknown");
    EXPECT_STRNE(show_version(), "");
}

// A bad option or value is named with the value, then the usage, exit 2;
// a start at or after the end of the show plays nothing and is refused too.
TEST(OptionsProcessTest, BadOptionsAreRefusedNamingOptionAndValue) {
    test_support::temp_dir dir;
    struct {
        words args;
        const char* message;
        bool usage;
    } cases[] = {
        {{"--start"}, "--start: the value (SECONDS) is missing", true},
        {{"--start", "-3"}, "--start: '-3' is not a number of seconds", true},
        {{"--start", "abc"}, "--start: 'abc' is not a number of seconds", true},
        {{"--start", "0x10"}, "--start: '0x10' is not a number of seconds", true},
        {{"--start", "100000"}, "--start: '100000' lies beyond the latest show time, 100000 s", true},
        {{"--seed", "x"}, "--seed: 'x' is not a seed: a whole number from 0 to 4294967295", true},
        {{"--seed", "-1"}, "--seed: '-1' is not a seed", true},
        {{"--seed", "4294967296"}, "--seed: '4294967296' is not a seed", true},
        {{"--seed", "12345678901234567890123"}, "--seed: '12345678901234567890123' is not a seed", true},
        {{"--data", ""}, "--data: the name is empty", true},
        {{"--script", ""}, "--script: the name is empty", true},
        {{"--bogus"}, "unknown option '--bogus'", true},
        {{"--start", "95"}, "--start: 95 s lies at or after the end of the show (90 s)", false},
        {{"--rehearse", "--start", "90"}, "--start: 90 s lies at or after the end of the show (90 s)", false},
    };
    for (const auto& c : cases) {
        const auto r = run_show_process("show_windowed", dir, c.args);
        EXPECT_EQ(r.status, 2) << joined(c.args) << "\n" << r.output;
        const std::string line = std::string("show_windowed") + test_support::kProgramSuffix + ": " + c.message;
        EXPECT_NE(r.output.find(line), std::string::npos) << joined(c.args) << "\n" << r.output;
        EXPECT_EQ(r.output.find("usage:") != std::string::npos, c.usage) << joined(c.args) << "\n" << r.output;
        EXPECT_EQ(r.output.find("Selected pixel format"), std::string::npos) << "a window was made\n" << r.output;
    }
}

// One rule for the seed in all four programs: 0 to 4294967295 taken (the
// show then stops at its missing data file, 1), anything else refused (2).
TEST(OptionsProcessTest, EveryProgramTakesTheSameSeeds) {
    test_support::temp_dir dir;
    process_fixtures::write_data_folder(dir, "x", "data\\G3.PNG");
    const struct {
        const char* seed;
        int status;
    } seeds[] = {{"0", 1}, {"4294967295", 1}, {"4294967296", 2}, {"-1", 2}, {"+5", 2}, {"0x10", 2}};
    const struct {
        const char* name;
        words more;  // options of its own
    } programs[] = {
        {"show_console", {}}, {"show_fullscreen", {}}, {"show_windowed", {}}, {"show_capture", {"--size", "16x16"}}};
    for (const auto& p : programs) {
        for (const auto& s : seeds) {
            words args{"--seed", s.seed};
            args.insert(args.end(), p.more.begin(), p.more.end());
            const auto r = run_show_process(p.name, dir, args);
            EXPECT_EQ(r.status, s.status) << p.name << " --seed " << s.seed << "\n" << r.output;
            if (s.status == 2) {
                EXPECT_NE(r.output.find(std::string("--seed: '") + s.seed + "' is not a seed"), std::string::npos)
                    << p.name << "\n" << r.output;
            }
        }
    }
}

}  // namespace
