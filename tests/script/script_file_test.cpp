// The show's tables as a text file: the compiled-in tables survive a round
// trip value for value, and every kind of bad file is refused with its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "effects/show_effects.h"
#include "script/script_file.h"
#include "support/temp_dir.h"

namespace {

// The smallest file the reader takes: one effect, the two none entries and
// the guard entries of the sync events and cues.
const std::string kMinimal =
    "schedule efekt_01 0.1\n"
    "schedule none 90\n"
    "schedule none 999\n"
    "sync 0 \"start\"\n"
    "sync 9999.9 \"end\"\n"
    "cue 0 0 0 0 \"cakanie\"\n"
    "cue 9999 0 0 0 \"koniec\"\n";

TEST(ScriptFileTest, CompiledInTablesRoundTripValueForValue) {
    test_support::temp_dir dir;
    const std::string path = dir.path() + "/show.script";
    show_script builtin = builtin_script();
    std::string error;
    ASSERT_TRUE(write_script_file(path, builtin.tables(), error)) << error;
    show_script read;
    ASSERT_TRUE(read_script_file(path, read, error)) << error;

    ASSERT_EQ(read.schedule.size(), static_cast<size_t>(SCHEDULE_COUNT));
    for (int i = 0; i < SCHEDULE_COUNT; ++i) {
        EXPECT_EQ(read.schedule[i].effect, schedule[i].effect) << i;
        EXPECT_EQ(read.schedule[i].start, schedule[i].start) << i;
    }
    ASSERT_EQ(read.sync_events.size(), static_cast<size_t>(SYNC_EVENT_COUNT));
    for (int i = 0; i < SYNC_EVENT_COUNT; ++i) {
        EXPECT_EQ(read.sync_events[i].time, sync_events[i].time) << i;
        EXPECT_STREQ(read.sync_events[i].label, sync_events[i].label) << i;
    }
    ASSERT_EQ(read.cues.size(), static_cast<size_t>(OVERLAY_CUE_COUNT));
    for (int i = 0; i < OVERLAY_CUE_COUNT; ++i) {
        const overlay_cue& a = read.cues[i];
        const overlay_cue& b = overlay_cues[i];
        EXPECT_EQ(a.time, b.time) << i;
        EXPECT_EQ(a.value, b.value) << i;
        EXPECT_EQ(a.speed, b.speed) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_STREQ(a.label, b.label) << i;
    }
    // The labels with runs of spaces are kept as they are.
    EXPECT_STREQ(read.cues[4].label, "po   pf1 - f.in");
    EXPECT_STREQ(read.cues[11].label, "po pf2   - f.in");
    // Writing what was read gives the same text again.
    EXPECT_EQ(format_script(read.tables()), format_script(builtin.tables()));
}

TEST(ScriptFileTest, CommentsBlankLinesCarriageReturnsAndEscapedLabels) {
    const std::string text =
        "# a comment\r\n"
        "\r\n"
        "   schedule   efekt_09\t0.5\r\n"
        "schedule none 90\r\n"
        "schedule none 999\r\n"
        "sync 0 \"a \\\"quoted\\\" \\\\ label \"\r\n"
        "  # indented comment\n"
        "sync 100 \"end\"\n"
        "cue 0 0.25 0.01 -1 \"\"\n"
        "cue 100 0 0 0 \"koniec\"\n";
    show_script s;
    std::string error;
    ASSERT_TRUE(parse_script(text, "t", s, error)) << error;
    ASSERT_EQ(s.schedule.size(), 3u);
    EXPECT_EQ(s.schedule[0].effect, &the_efekt_09);
    EXPECT_EQ(s.schedule[0].start, 0.5);
    EXPECT_STREQ(s.sync_events[0].label, "a \"quoted\" \\ label ");
    EXPECT_STREQ(s.cues[0].label, "");
    EXPECT_EQ(s.cues[0].kind, -1);
    EXPECT_EQ(s.cues[0].value, 0.25);

    // The escapes survive writing and reading back.
    show_script again;
    ASSERT_TRUE(parse_script(format_script(s.tables()), "t2", again, error)) << error;
    EXPECT_STREQ(again.sync_events[0].label, s.sync_events[0].label);
}

// Replaces the first occurrence of `from` in the minimal file.
std::string minimal_with(const std::string& from, const std::string& to) {
    std::string text = kMinimal;
    const size_t at = text.find(from);
    if (at == std::string::npos) return "marker not found: " + from;
    return text.replace(at, from.size(), to);
}

TEST(ScriptFileTest, BadFilesNameTheirLineAndProblem) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"unknown table", minimal_with("sync 0", "synk 0"), 4, "unknown table 'synk'"},
        {"unknown effect", minimal_with("efekt_01", "efekt_12"), 1,
         "unknown effect 'efekt_12' (efekt_01 ... efekt_11, or none)"},
        {"effect twice", minimal_with("schedule none 90", "schedule efekt_01 50\nschedule none 90"), 2,
         "efekt_01 is scheduled twice (also on line 1)"},
        {"times go back", minimal_with("schedule none 90", "schedule efekt_02 0.05\nschedule none 90"), 2,
         "time 0.05 does not come after the entry before it (0.1)"},
        {"equal times", minimal_with("sync 9999.9", "sync 0"), 5, "does not come after"},
        {"negative time", minimal_with("efekt_01 0.1", "efekt_01 -1"), 1, "time -1 is negative"},
        {"not a number", minimal_with("0.1", "0,1"), 1, "'0,1' is not a number"},
        // Decimal text only, as the editor's fields take it.
        {"hexadecimal", minimal_with("0.1", "0x10"), 1, "'0x10' is not a decimal number"},
        {"hexadecimal float", minimal_with("cue 0 0 0 0", "cue 0 0x1p-2 0 0"), 6, "'0x1p-2' is not a decimal number"},
        {"inf", minimal_with("sync 9999.9", "sync inf"), 5, "'inf' is not a finite number"},
        {"nan", minimal_with("cue 0 0 0 0", "cue 0 nan 0 0"), 6, "'nan' is not a finite number"},
        {"overflow", minimal_with("sync 9999.9", "sync 1e999"), 5, "'1e999' is not a finite number"},
        {"a lone point", minimal_with("0.1", "."), 1, "'.' is not a number"},
        {"an exponent without digits", minimal_with("0.1", "1e"), 1, "'1e' is not a number"},
        {"missing start", minimal_with("efekt_01 0.1", "efekt_01"), 1, "expected an effect and a start time"},
        {"label without quotes", minimal_with("\"start\"", "start"), 4, "the label is missing"},
        {"open label", minimal_with("\"start\"", "\"start"), 4, "no closing"},
        {"text after the label", minimal_with("\"start\"", "\"start\" 4"), 4, "text after the label: '4'"},
        {"kind out of range", minimal_with("cue 0 0 0 0", "cue 0 0 0 4"), 6, "kind 4 is not one of"},
        {"fractional kind", minimal_with("cue 0 0 0 0", "cue 0 0 0 0.5"), 6, "kind 0.5 is not one of"},
        {"cue fields missing", minimal_with("cue 0 0 0 0 \"cakanie\"", "cue 0 0 \"cakanie\""), 6,
         "expected a time, value, speed, kind and a label"},
        {"no look-ahead guard", minimal_with("schedule none 999\n", ""), 2, "must end with two none entries"},
        {"effect after the end", minimal_with("schedule none 999", "schedule efekt_02 95\nschedule none 999"), 3,
         "efekt_02 comes after the end of the show"},
        {"a third none", minimal_with("schedule none 999", "schedule none 999\nschedule none 1000"), 4,
         "a third none entry"},
        {"no effect", minimal_with("schedule efekt_01 0.1\n", ""), 2, "the schedule has no effect"},
        {"sync guard before the end", minimal_with("sync 9999.9", "sync 80"), 5,
         "the sync events need a last entry after the end of the show (90)"},
        {"cue guard missing", minimal_with("cue 9999 0 0 0 \"koniec\"\n", ""), 6,
         "the cues need a last entry after the end of the show (90)"},
        {"nothing but comments", "# empty\n", 0, "no schedule entries"},
        // Numbers the show cannot play: frame indices and step counts would
        // overflow, or the overlay's level would run away for good.
        {"time beyond the show", minimal_with("schedule none 999", "schedule none 1e300"), 3,
         "time 1e300 lies beyond the latest show time, 100000 s"},
        {"sync time beyond", minimal_with("sync 9999.9", "sync 100000"), 5, "time 100000 lies beyond"},
        {"cue value too high", minimal_with("cue 0 0 0 0", "cue 0 1e300 0 -1"), 6,
         "cue value 1e300 lies outside 0 to 10"},
        {"negative cue value", minimal_with("cue 0 0 0 0", "cue 0 -0.5 0 -1"), 6, "cue value -0.5 lies outside"},
        {"cue speed too high", minimal_with("cue 0 0 0 0", "cue 0 0 1e300 1"), 6,
         "cue speed 1e300 lies outside 0 to 10"},
        {"negative cue speed", minimal_with("cue 0 0 0 0", "cue 0 0 -0.01 -1"), 6, "cue speed -0.01 lies outside"},
        {"a mark inside the text", "schedule efekt_01 0.1\n\xEF\xBB\xBFsync 0 \"start\"\n", 2,
         "unknown table '\xEF\xBB\xBFsync'"},
        // A NUL byte ended a number's text early (and a label's for the player): a binary file, not a script.
        {"a NUL byte after a number", minimal_with("sync 0 ", std::string("sync 0\0x ", 9)), 4, "a NUL byte"},
        {"a NUL byte in a label", minimal_with("\"start\"", std::string("\"st\0art\"", 8)), 4, "a NUL byte"},
    };
    for (const Case& c : cases) {
        show_script s;
        s.schedule.push_back({nullptr, 123.0});  // what a failed read must leave alone
        std::string error;
        EXPECT_FALSE(parse_script(c.text, "show.script", s, error)) << c.what;
        const std::string where = "show.script:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(where, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        ASSERT_EQ(s.schedule.size(), 1u) << c.what;
        EXPECT_EQ(s.schedule[0].start, 123.0) << c.what;
    }
    // The minimal file itself is good, so each case fails for its own change.
    show_script s;
    std::string error;
    EXPECT_TRUE(parse_script(kMinimal, "show.script", s, error)) << error;
}

// The largest numbers the show can play are taken.
// Tables read and written again without a change are the file, byte for byte.
TEST(ScriptFileTest, AFileReadAndWrittenAgainIsUnchanged) {
    std::string no_end = kMinimal;
    no_end.pop_back();
    const std::string files[] = {
        kMinimal,
        "# note\n\n  schedule  efekt_01\t0.10\n" + kMinimal.substr(kMinimal.find('\n') + 1) + "\n# trailing\n",
        "\xEF\xBB\xBF# a byte order mark first\r\n" + kMinimal,
        no_end,
    };
    for (const std::string& text : files) {
        show_script s;
        std::string error;
        ASSERT_TRUE(parse_script(text, "t", s, error)) << error;
        EXPECT_EQ(format_script(s), text);
    }
    // Tables not read from a file are written whole.
    show_script builtin = builtin_script();
    EXPECT_EQ(format_script(builtin), format_script(builtin.tables()));
}

TEST(ScriptFileTest, NumbersAtTheirLimitsAreTaken) {
    show_script s;
    std::string error;
    ASSERT_TRUE(parse_script(minimal_with("sync 9999.9", "sync 99999.999"), "t", s, error)) << error;
    ASSERT_TRUE(parse_script(minimal_with("cue 0 0 0 0", "cue 0 10 10 1"), "t", s, error)) << error;
    EXPECT_EQ(s.cues[0].value, 10.0);
    EXPECT_EQ(s.cues[0].speed, 10.0);
    // Every decimal form is taken: signs, a point at either end, exponents as the writer gives them.
    for (const char* start : {"+0.1", ".1", "1.", "1e-05", "1E+1", "0.1e0"}) {
        ASSERT_TRUE(parse_script(minimal_with("efekt_01 0.1", std::string("efekt_01 ") + start), "t", s, error))
            << start << ": " << error;
        EXPECT_EQ(s.schedule[0].start, std::strtod(start, nullptr)) << start;
    }
}

// Editors may write a UTF-8 byte order mark before the text: it is no part of the first line.
TEST(ScriptFileTest, AByteOrderMarkIsSkipped) {
    test_support::temp_dir dir;
    const std::string path = dir.path() + "/bom.script";
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << kMinimal;
    show_script s;
    std::string error;
    ASSERT_TRUE(read_script_file(path, s, error)) << error;
    EXPECT_EQ(s.schedule[0].effect, &the_efekt_01);
    ASSERT_TRUE(parse_script("\xEF\xBB\xBF# a comment first\n" + kMinimal, "t", s, error)) << error;
}

TEST(ScriptFileTest, FilesThatCannotBeReadOrWrittenSaySo) {
    test_support::temp_dir dir;
    show_script s;
    std::string error;
    EXPECT_FALSE(read_script_file(dir.path() + "/missing.script", s, error));
    EXPECT_NE(error.find(dir.path() + "/missing.script:0: cannot open the file"), std::string::npos) << error;
    EXPECT_FALSE(read_script_file(dir.path(), s, error));
    EXPECT_EQ(error, dir.path() + ":0: a folder, not a script file");
    show_script builtin = builtin_script();
    EXPECT_FALSE(write_script_file(dir.path() + "/no/such/folder/x.script", builtin.tables(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
