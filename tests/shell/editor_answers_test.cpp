// What the editor's page is told: the tables with the frame grid's rate and
// the cue kinds, a file's own name and labels escaped, what an edit shifts,
// and the data pack's tempo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/cue_kind.h"
#include "script/seek.h"
#include "shell/editor_answers.h"

namespace {

// Fragments are matched instead of the whole answer, so each check names only the part it is about
// and prints the full JSON when it fails.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(EditorAnswersTest, TheTablesCarryTheFrameRateTheCueKindsAndEscapedText) {
    timeline_edit e;
    std::string error;
    const std::string file =
        "schedule efekt_01 0\nschedule none 10\nschedule none 11\n"
        "sync 0 \"a \\\"quoted\\\" start\"\nsync 12 \"end\"\n"
        "cue 0 1 0 0 \"tab\there\"\ncue 12 0 0.01 -1 \"end\"\n";
    // The file name holds one backslash; below it must come back doubled, and a freshly loaded
    // edit reports zero undo and zero redo steps.
    ASSERT_TRUE(e.load(file, "my\\show.script", error)) << error;
    const std::string json = edit_tables_json(e);
    EXPECT_TRUE(has(json, "{\"name\": \"my\\\\show.script\", \"end\": 10, \"undo\": 0, \"redo\": 0, ")) << json;
    EXPECT_TRUE(has(json, "\"schedule\": [{\"effect\": \"efekt_01\", \"start\": 0}, {\"effect\": \"none\", "))
        << json;
    EXPECT_TRUE(has(json, "{\"time\": 0, \"label\": \"a \\\"quoted\\\" start\"}")) << json;
    // The cue label's tab character must arrive as the two-character escape \t, just as the sync
    // label's quotes arrive as \".
    EXPECT_TRUE(has(json, "{\"time\": 0, \"value\": 1, \"speed\": 0, \"kind\": 0, \"label\": \"tab\\there\"}"))
        << json;
    EXPECT_TRUE(has(json, "\"frame_rate\": " + std::to_string(FRAME_GRID_FPS) + ", ")) << json;
    std::string kinds = "\"cue_kinds\": [";
    // The expected array follows CUE_KINDS in its own order, with ", " put before every entry
    // except the first row's, and it must be the last thing before the object closes.
    for (const cue_kind_name& k : CUE_KINDS)
        kinds += (k.kind == CUE_KINDS[0].kind ? "" : ", ") + std::string("{\"kind\": ") +
                 std::to_string(static_cast<int>(k.kind)) + ", \"name\": \"" + k.name + "\"}";
    EXPECT_TRUE(has(json, kinds + "]}")) << json;
    EXPECT_TRUE(has(json, "{\"kind\": 3, \"name\": \"lay out\"}")) << json;
}

TEST(EditorAnswersTest, ShiftsAndVeilLevels) {
    timeline_edit e;
    std::vector<reaction_shift> shifts;
    std::string error;
    // Even a default-constructed edit must report at least one shift when sync row 0 is removed;
    // only the front shift's index and effect are checked.
    ASSERT_TRUE(e.remove_shifts({{timeline_lane::sync, 0}}, shifts, error)) << error;
    ASSERT_FALSE(shifts.empty());
    const std::string json = shifts_json("", shifts);
    const reaction_shift& s = shifts.front();
    EXPECT_TRUE(has(json, "{\"error\": \"\", \"shifts\": [{\"index\": " + std::to_string(s.reaction.index) +
                              ", \"effect\": \"" + s.reaction.effect + "\", \"what\": "))
        << json;
    // An error's quotes and trailing newline are escaped, and an empty shift list still writes an
    // empty array.
    EXPECT_EQ(shifts_json("x.script:3: \"bad\"\n", {}), "{\"error\": \"x.script:3: \\\"bad\\\"\\n\", \"shifts\": []}");
    // Levels keep at most four decimals with trailing zeros dropped: 0.99f reads 0.99, 0.333333
    // becomes 0.3333, 10.0 becomes 10.
    EXPECT_EQ(veil_levels_json({1.0f, 0.99f, 0.333333f, 10.0f}), "[1, 0.99, 0.3333, 10]");
    EXPECT_EQ(veil_levels_json({}), "[]");
}

TEST(EditorAnswersTest, TheTempoFileGivesBeatsAMinute) {
    struct tempo_case {
        const char* text;
        bool ok;
        double bpm;
    };
    // Comment lines, blank lines, leading spaces and a CRLF ending are accepted; empty text, a
    // word, 1000 and 0 are all refused.
    const tempo_case cases[] = {
        {"150\n", true, 150.0},       {"# beats a minute\n\n  128.5\r\n", true, 128.5},
        {"", false, 0.0},             {"fast\n", false, 0.0},
        {"1000\n", false, 0.0},       {"0\n", false, 0.0},
    };
    for (const tempo_case& c : cases) {
        double bpm = 0.0;
        std::string problem;
        EXPECT_EQ(parse_tempo(c.text, bpm, problem), c.ok) << c.text;
        // On refusal the tempo is not checked, only that a reason was given.
        if (c.ok) EXPECT_EQ(bpm, c.bpm) << c.text;
        else EXPECT_FALSE(problem.empty()) << c.text;
    }
}

}  // namespace
