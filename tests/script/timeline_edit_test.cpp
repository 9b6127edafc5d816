// The editor's model of the show's tables: moves snapped and kept between
// neighbours, edits the script reader refuses left unapplied with its
// "FILE:LINE: problem", labels that cannot break the file, the reactions an
// inserted or removed sync event shifts, and undo and redo through the file's
// own text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/timeline_edit.h"

namespace {

using lane = timeline_lane;

// The line of the saved file that starts with `prefix` (empty: none).
std::string line_of(const std::string& text, const std::string& prefix) {
    size_t at = text.find("\n" + prefix);
    if (at == std::string::npos) return "";
    ++at;
    return text.substr(at, text.find('\n', at) - at);
}

snap_rule frames_only() {
    snap_rule r;
    r.reach = 0.0;
    return r;
}

TEST(TimelineEditTest, MovesLandOnFramesBeatsOrOtherLanesItems) {
    struct move_case {
        const char* what;
        timeline_item item;
        double to;
        snap_rule rule;
        const char* line;
    };
    snap_rule off;
    off.on = false;
    snap_rule beats;
    beats.beats_per_minute = 150.0;
    beats.reach = 0.1;
    snap_rule items;
    items.reach = 0.1;
    snap_rule playhead = items;
    playhead.playhead = 14.35;
    const move_case cases[] = {
        // 14.21 is nearest frame 853 (14.2166...).
        {"frames", {lane::schedule, 1}, 14.21, frames_only(), "schedule efekt_02 14.216666666666667"},
        {"free", {lane::schedule, 1}, 14.21, off, "schedule efekt_02 14.21"},
        // The beat at 36 * 0.4 = 14.4 s is within reach; beyond reach the frame grid.
        {"beat", {lane::schedule, 1}, 14.45, beats, "schedule efekt_02 14.4"},
        {"beat out of reach", {lane::schedule, 1}, 14.55, beats, "schedule efekt_02 14.55"},
        // Sync event 16 lies at 39.0: the schedule's efekt_05 (36.0) catches on it.
        {"another lane's item", {lane::schedule, 4}, 38.95, items, "schedule efekt_05 39"},
        {"cue on a sync event", {lane::cue, 3}, 23.85, items, "cue 23.8 0 0.01 -1 \"pred pf1 - f.out\""},
        // The playhead (14.35) is nearer than sync event 9 (14.2), both within reach of 14.3.
        {"the playhead", {lane::schedule, 1}, 14.3, playhead, "schedule efekt_02 14.35"},
    };
    for (const move_case& c : cases) {
        timeline_edit e;
        std::string error;
        ASSERT_TRUE(e.move({c.item}, c.item, c.to, c.rule, error)) << c.what << ": " << error;
        const std::string line = c.line;
        EXPECT_EQ(line_of(e.text(), line.substr(0, line.find(' ', line.find(' ') + 1))), line) << c.what;
    }
}

TEST(TimelineEditTest, ASelectionMovesTogetherAndNoItemCrossesItsNeighbour) {
    timeline_edit e;
    std::string error;
    // plum1 (4.3) and plum2 (4.9) by +0.5 s together; by +0.1 s, each on the frame grid as written
    // (4.3 + 5.0 - 4.9 is 4.3999999999999995, not a frame's time).
    const std::vector<timeline_item> both = {{lane::sync, 1}, {lane::sync, 2}};
    ASSERT_TRUE(e.move(both, {lane::sync, 2}, 5.0, frames_only(), error)) << error;
    EXPECT_EQ(line_of(e.text(), "sync 4.4"), "sync 4.4 \"plum1\"");
    EXPECT_EQ(line_of(e.text(), "sync 5 "), "sync 5 \"plum2\"");
    ASSERT_TRUE(e.undo());
    // Moved freely, each lands on a millisecond.
    snap_rule free;
    free.on = false;
    ASSERT_TRUE(e.move(both, {lane::sync, 2}, 5.0123456, free, error)) << error;
    EXPECT_EQ(line_of(e.text(), "sync 4.41"), "sync 4.412 \"plum1\"");
    EXPECT_EQ(line_of(e.text(), "sync 5.01"), "sync 5.012 \"plum2\"");
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.move(both, {lane::sync, 2}, 5.4, frames_only(), error)) << error;
    EXPECT_DOUBLE_EQ(e.script().sync_events[1].time, 4.8);
    EXPECT_DOUBLE_EQ(e.script().sync_events[2].time, 5.4);
    // Further right the move stops a frame before plum3 (6.5), both still together.
    ASSERT_TRUE(e.move(both, {lane::sync, 2}, 9.0, frames_only(), error)) << error;
    EXPECT_DOUBLE_EQ(e.script().sync_events[2].time, 6.5 - 1.0 / 60);
    EXPECT_DOUBLE_EQ(e.script().sync_events[1].time, 6.5 - 1.0 / 60 - 0.6);
    // One item alone, far to the left: it stops a frame after its neighbour.
    ASSERT_TRUE(e.move({{lane::cue, 2}}, {lane::cue, 2}, 1.0, frames_only(), error)) << error;
    EXPECT_DOUBLE_EQ(e.script().cues[2].time, 14.2 + 1.0 / 60);
    // The first item stops at 0.
    ASSERT_TRUE(e.move({{lane::schedule, 0}}, {lane::schedule, 0}, -3.0, frames_only(), error)) << error;
    EXPECT_EQ(e.script().schedule[0].start, 0.0);
    // Each table's times still increase.
    for (size_t i = 1; i < e.script().sync_events.size(); ++i)
        EXPECT_LT(e.script().sync_events[i - 1].time, e.script().sync_events[i].time);
}

TEST(TimelineEditTest, RefusedEditsNameTheirLineAndChangeNothing) {
    struct refusal {
        const char* what;
        std::function<bool(timeline_edit&, std::string&)> edit;
        const char* error;
    };
    const refusal cases[] = {
        // Order and a full schedule are named by the edit made, not by the file's lines.
        {"a time typed past its neighbour", [](timeline_edit& e, std::string& err) {
             return e.set_time({lane::sync, 1}, 5.0, err);
         }, "sync 1 at 5 s would pass sync 2 (4.9 s): events keep their order"},
        {"a time typed onto the one before", [](timeline_edit& e, std::string& err) {
             return e.set_time({lane::cue, 2}, 14.2, err);
         }, "cue 2 at 14.2 s would land on cue 1 (14.2 s): cues keep their order"},
        {"a cue level past the flash", [](timeline_edit& e, std::string& err) {
             return e.set_cue(2, 11.0, 0.01, 1, err);
         }, "show.script:51: cue value 11 lies outside 0 to 10"},
        {"an unknown kind", [](timeline_edit& e, std::string& err) { return e.set_cue(2, 1.0, 0.01, 4, err); },
         "show.script:51: kind 4 is not one of -1, 0, 1, 2, 3"},
        {"a line break in a label", [](timeline_edit& e, std::string& err) {
             return e.set_label({lane::sync, 3}, "two\nlines", err);
         }, "show.script:21: the label has no closing '\"'"},
        {"an effect scheduled twice", [](timeline_edit& e, std::string& err) {
             return e.set_effect(2, "efekt_02", err);
         }, "show.script:7: efekt_02 is scheduled twice (also on line 6)"},
        {"every effect scheduled: an insert has none to add", [](timeline_edit& e, std::string& err) {
             return e.insert(lane::schedule, 37.0, err);
         }, "all eleven effects are scheduled; remove one first"},
        {"an effect named that is scheduled", [](timeline_edit& e, std::string& err) {
             return e.insert(lane::schedule, 37.0, err, "efekt_01");
         }, "efekt_01 is scheduled already"},
        // A form is one edit: its good time is not taken with its refused value.
        {"a form with one refused field", [](timeline_edit& e, std::string& err) {
             item_fields f;
             f.time = 25.6;
             f.label = "x";
             f.value = 11.0;
             f.speed = 0.01;
             f.kind = 1;
             return e.set_item({lane::cue, 4}, f, err);
         }, "show.script:53: cue value 11 lies outside 0 to 10"},
        {"the end of the show removed", [](timeline_edit& e, std::string& err) {
             return e.remove({{lane::schedule, 11}}, err);
         }, "show.script:16: the schedule must end with two none entries (the end of the show and the look-ahead "
            "guard)"},
        {"no such item", [](timeline_edit& e, std::string& err) { return e.set_time({lane::cue, 18}, 1.0, err); },
         "there is no cue entry 18"},
    };
    for (const refusal& c : cases) {
        timeline_edit e;
        const std::string before = e.text();
        std::string error;
        EXPECT_FALSE(c.edit(e, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(e.text(), before) << c.what;
        EXPECT_EQ(e.undo_levels(), 0) << c.what;
        EXPECT_EQ(e.script().sync_events.size(), 31u) << c.what;
        EXPECT_STREQ(e.script().sync_events[3].label, "plum3") << c.what;
        EXPECT_EQ(e.script().cues[2].value, 1.0) << c.what;
    }
}

// An author's file: comments, blank lines and spacing of their own.
const std::string kAuthored =
    "# my show\n"
    "schedule efekt_01 0.1\n"
    "schedule none   90\n"
    "schedule none 999\n"
    "\n"
    "# hand note\n"
    "sync 0 \"start\"\n"
    "sync 10.50 \"drum\"   \n"
    "sync 9999.9 \"end\"\n"
    "cue 0 0 0 0 \"cakanie\"\n"
    "cue 9999 0 0 0 \"koniec\"\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? "(not found: " + from + ")" : text.replace(at, from.size(), to);
}

// A save changes the lines of the items edited, added or removed and no
// other byte: comments, blank lines, spacing, line ends are the author's.
TEST(TimelineEditTest, EditsChangeOnlyTheirOwnLinesOfTheFile) {
    std::string crlf;
    for (char c : kAuthored) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string no_end = kAuthored;
    no_end.pop_back();
    struct change {
        const char* what;
        std::string file;
        std::function<bool(timeline_edit&, std::string&)> edit;
        std::string expected;
    };
    const change cases[] = {
        {"a comment above a moved line", kAuthored,
         [](timeline_edit& e, std::string& err) { return e.set_time({lane::sync, 0}, 0.5, err); },
         replaced(kAuthored, "sync 0 \"start\"", "sync 0.5 \"start\"")},
        {"an untouched item keeps its spacing and 10.50", kAuthored,
         [](timeline_edit& e, std::string& err) { return e.set_label({lane::sync, 0}, "go", err); },
         replaced(kAuthored, "sync 0 \"start\"", "sync 0 \"go\"")},
        {"an item removed takes its line alone", kAuthored,
         [](timeline_edit& e, std::string& err) { return e.remove({{lane::sync, 1}}, err); },
         replaced(kAuthored, "sync 10.50 \"drum\"   \n", "")},
        {"an item added goes after the one before it", kAuthored,
         [](timeline_edit& e, std::string& err) { return e.insert(lane::sync, 20.0, err); },
         replaced(kAuthored, "\"drum\"   \n", "\"drum\"   \nsync 20 \"new\"\n")},
        {"an item added first goes before the first", kAuthored,
         [](timeline_edit& e, std::string& err) {
             return e.remove({{lane::sync, 0}}, err) && e.insert(lane::sync, 5.0, err);
         },
         replaced(kAuthored, "sync 0 \"start\"\n", "sync 5 \"new\"\n")},
        {"CRLF lines keep their ends, added lines take them too", crlf,
         [](timeline_edit& e, std::string& err) {
             return e.set_time({lane::sync, 0}, 1.0, err) && e.insert(lane::cue, 5.0, err);
         },
         replaced(replaced(crlf, "sync 0 \"start\"\r\n", "sync 1 \"start\"\r\n"), "\"cakanie\"\r\n",
                  "\"cakanie\"\r\ncue 5 0 0 0 \"new\"\r\n")},
        {"a file without a last line end keeps it so", no_end,
         [](timeline_edit& e, std::string& err) { return e.set_time({lane::cue, 1}, 9998, err); },
         replaced(no_end, "cue 9999 0 0 0 \"koniec\"", "cue 9998 0 0 0 \"koniec\"")},
        {"an item added after the last line without an end", no_end,
         [](timeline_edit& e, std::string& err) { return e.insert(lane::cue, 9999.5, err); },
         no_end + "\ncue 9999.5 0 0 0 \"new\"\n"},
    };
    for (const change& c : cases) {
        timeline_edit e;
        std::string error;
        ASSERT_TRUE(e.load(c.file, "show.script", error)) << c.what << ": " << error;
        EXPECT_EQ(e.text(), c.file) << c.what << ": the file as it was, before any edit";
        ASSERT_TRUE(c.edit(e, error)) << c.what << ": " << error;
        EXPECT_EQ(e.text(), c.expected) << c.what;
        // Read back, the saved file gives the tables the edit made.
        show_script back;
        ASSERT_TRUE(parse_script(e.text(), "show.script", back, error)) << c.what << ": " << error;
        EXPECT_EQ(format_script(back.tables()), format_script(const_cast<show_script&>(e.script()).tables()))
            << c.what;
        // Undone, the file is the author's again, byte for byte.
        while (e.undo()) {
        }
        EXPECT_EQ(e.text(), c.file) << c.what;
    }
}

// An insert on the schedule takes the effect chosen among those not scheduled.
TEST(TimelineEditTest, AScheduleInsertTakesTheEffectChosen) {
    timeline_edit e;
    std::string error;
    ASSERT_TRUE(e.remove({{lane::schedule, 4}, {lane::schedule, 5}}, error)) << error;  // efekt_05, efekt_06
    ASSERT_TRUE(e.insert(lane::schedule, 37.0, error, "efekt_06")) << error;
    EXPECT_EQ(line_of(e.text(), "schedule efekt_06"), "schedule efekt_06 37");
    EXPECT_EQ(line_of(e.text(), "schedule efekt_05"), "");
    ASSERT_TRUE(e.insert(lane::schedule, 40.0, error)) << error;  // none named: the first free
    EXPECT_EQ(line_of(e.text(), "schedule efekt_05"), "schedule efekt_05 40");
}

TEST(TimelineEditTest, AnyLabelTextReadsBackAsTyped) {
    const std::string labels[] = {"say \"hi\"", "back\\slash\\", "\\\"", "tab\there", "  spaced  ", "",
                                  "zvučná žaba 🎵", "# not a comment", "ends in \r"};
    for (const std::string& label : labels) {
        timeline_edit e;
        std::string error;
        ASSERT_TRUE(e.set_label({lane::cue, 4}, label, error)) << error;
        show_script read;
        ASSERT_TRUE(parse_script(e.text(), "saved", read, error)) << error;
        EXPECT_EQ(read.cues[4].label, label);
        EXPECT_EQ(read.cues.size(), 18u);
    }
}

TEST(TimelineEditTest, InsertAndRemoveReportTheReactionsTheyShift) {
    timeline_edit e;
    std::string error;
    std::vector<reaction_shift> shifts;
    // A new event at 14.0 becomes index 9: efekt_02's fog opens there instead
    // of at 14.2, and every reaction after it moves to the event before its own.
    ASSERT_TRUE(e.insert_shifts(lane::sync, 14.0, shifts, error)) << error;
    ASSERT_FALSE(shifts.empty());
    EXPECT_EQ(shifts[0].reaction.index, 9);
    EXPECT_EQ(shifts[0].reaction.effect, "efekt_02");
    EXPECT_EQ(shifts[0].from, 14.2);
    EXPECT_EQ(shifts[0].to, 14.0);
    EXPECT_EQ(shifts[1].reaction.index, 11);
    EXPECT_EQ(shifts[1].from, 18.8);
    EXPECT_EQ(shifts[1].to, 16.5);
    EXPECT_EQ(shifts.back().reaction.effect, "efekt_11");  // "pfff2" at 83 now reached at 79.2
    EXPECT_EQ(shifts.back().to, 79.2);
    EXPECT_EQ(e.undo_levels(), 0);  // reported, not applied
    ASSERT_TRUE(e.insert(lane::sync, 14.0, error)) << error;
    EXPECT_EQ(line_of(e.text(), "sync 14 "), "sync 14 \"new\"");
    EXPECT_EQ(e.script().sync_events.size(), 32u);
    EXPECT_TRUE(reaction_shifts(builtin_script(), e.script()).size() == shifts.size());
    EXPECT_TRUE(e.undo());
    EXPECT_TRUE(reaction_shifts(builtin_script(), e.script()).empty());

    // Removing "plum8" (index 8) moves nothing of the logo's, which reacts up to index 7.
    ASSERT_TRUE(e.remove_shifts({{lane::sync, 8}}, shifts, error)) << error;
    EXPECT_EQ(shifts[0].reaction.index, 9);
    EXPECT_EQ(shifts[0].to, 16.5);
    ASSERT_TRUE(e.remove_shifts({{lane::sync, 6}}, shifts, error)) << error;
    EXPECT_EQ(shifts[0].reaction.index, 6);
    EXPECT_EQ(shifts[0].to, 12.6);

    // A cue inserted takes the values of the cue before it.
    ASSERT_TRUE(e.insert(lane::cue, 20.0, error)) << error;
    EXPECT_EQ(line_of(e.text(), "cue 20 "), "cue 20 1 0.01 1 \"new\"");
    // With efekt_05 removed, an inserted schedule entry brings it back.
    ASSERT_TRUE(e.remove({{lane::schedule, 4}}, error)) << error;
    ASSERT_TRUE(e.insert(lane::schedule, 37.0, error)) << error;
    EXPECT_EQ(line_of(e.text(), "schedule efekt_05"), "schedule efekt_05 37");
}

TEST(TimelineEditTest, UndoAndRedoGiveEachEarlierFileBackExactly) {
    timeline_edit e;
    std::string error;
    std::vector<std::string> files = {e.text()};
    ASSERT_TRUE(e.move({{lane::schedule, 2}}, {lane::schedule, 2}, 22.5, frames_only(), error));
    files.push_back(e.text());
    ASSERT_TRUE(e.set_label({lane::sync, 0}, "začiatok \"A\"", error));
    files.push_back(e.text());
    ASSERT_TRUE(e.set_cue(7, 10.0, 0.05, 2, error));
    files.push_back(e.text());
    // A drag's many moves undo as one.
    e.begin_group();
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(e.move({{lane::sync, 12}, {lane::sync, 13}}, {lane::sync, 13}, 29.0 + k / 7.0, frames_only(), error));
    e.end_group();
    files.push_back(e.text());
    // A drag that comes back where it began leaves no undo step.
    e.begin_group();
    ASSERT_TRUE(e.move({{lane::cue, 3}}, {lane::cue, 3}, 23.5, frames_only(), error));
    ASSERT_TRUE(e.move({{lane::cue, 3}}, {lane::cue, 3}, 23.0, frames_only(), error));
    e.end_group();
    EXPECT_EQ(e.text(), files.back());
    EXPECT_EQ(e.undo_levels(), 4);
    ASSERT_TRUE(e.remove({{lane::cue, 1}}, error));
    files.push_back(e.text());
    for (size_t i = 1; i < files.size(); ++i) EXPECT_NE(files[i], files[i - 1]) << i;
    EXPECT_EQ(e.undo_levels(), 5);

    for (int i = static_cast<int>(files.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.text(), files[i]) << i;
        EXPECT_EQ(format_script(const_cast<show_script&>(e.script()).tables()), files[i]) << i;
    }
    EXPECT_FALSE(e.undo());
    for (size_t i = 1; i < files.size(); ++i) {
        ASSERT_TRUE(e.redo());
        EXPECT_EQ(e.text(), files[i]) << i;
    }
    EXPECT_FALSE(e.redo());
    // A new edit after undoing drops what could be redone.
    e.undo();
    e.undo();
    ASSERT_TRUE(e.set_time({lane::cue, 9}, 45.6, error));
    EXPECT_EQ(e.redo_levels(), 0);
    EXPECT_FALSE(e.redo());
}

TEST(TimelineEditTest, ALoadedFileReplacesTablesAndHistoryOnlyWhenItReads) {
    timeline_edit e;
    std::string error;
    ASSERT_TRUE(e.set_time({lane::sync, 1}, 4.4, error));
    const std::string edited = e.text();
    EXPECT_FALSE(e.load("schedule efekt_01 1\nschedule efekt_01 2\n", "mine.script", error));
    EXPECT_EQ(error, "mine.script:2: efekt_01 is scheduled twice (also on line 1)");
    EXPECT_EQ(e.text(), edited);
    EXPECT_EQ(e.name(), "show.script");
    const std::string file =
        "schedule efekt_09 0.50\nschedule none 90\nschedule none 999\nsync 0 \"s\"\nsync 100 \"e\"\n"
        "cue 0 0 0 0 \"a\"\ncue 100 0 0 0 \"b\"\n";
    ASSERT_TRUE(e.load(file, "mine.script", error)) << error;
    EXPECT_EQ(e.name(), "mine.script");
    EXPECT_EQ(e.undo_levels(), 0);
    // The file as the author wrote it (0.50 stays), its problems named by its own lines.
    EXPECT_EQ(e.text(), file);
    EXPECT_FALSE(e.set_cue(0, 11.0, 0.0, 0, error));
    EXPECT_EQ(error, "mine.script:6: cue value 11 lies outside 0 to 10");
}

TEST(TimelineEditTest, TheVeilCurveFollowsTheCues) {
    timeline_edit e;
    std::vector<float> v = veil_levels(e.script(), 60);
    ASSERT_EQ(v.size(), 5400u);  // every frame before 90 s
    EXPECT_EQ(v[14 * 60], 1.0f);        // full until the fall at 14.2
    EXPECT_EQ(v[16 * 60], 0.0f);        // 0.01 a step: dark 100 steps later
    EXPECT_NEAR(v[17 * 60], 0.0f, 0.0f);
    // The flash at 36 after the layout at 33.8: 10, falling 0.03 a step to 1.
    EXPECT_NEAR(v[36 * 60 + 30], 10.0f - 0.03f * 35, 0.05f);
    EXPECT_EQ(v[41 * 60], 1.0f);
    // Moving the fall later moves the curve with it.
    std::string error;
    ASSERT_TRUE(e.set_time({lane::cue, 1}, 15.5, error)) << error;
    v = veil_levels(e.script(), 60);
    EXPECT_EQ(v[15 * 60], 1.0f);
    EXPECT_GT(v[16 * 60], 0.5f);
}

TEST(TimelineEditTest, TheReactionsAreTheEffectsOwnIndices) {
    // Each effect lists its own (the registry's effects, in index order);
    // spot checks of the show's known moments.
    std::vector<std::string> at(31);
    for (const sync_reaction& r : sync_reactions()) at[r.index] += r.effect + ": " + r.what + ";";
    EXPECT_EQ(at[1], "efekt_01: logo strip 2 fades in, the logo grows;");  // two rules of one event
    EXPECT_EQ(at[7], "efekt_01: the second picture fades out;");
    EXPECT_EQ(at[9], "efekt_02: the fog opens;");
    EXPECT_EQ(at[12], "efekt_03: the flares set off;");
    EXPECT_EQ(at[24], "efekt_09: the clouds fade in;");
    EXPECT_EQ(at[29], "efekt_11: the flares set off;");
    EXPECT_EQ(at[10], "");  // "fade stop": nothing reacts
    EXPECT_EQ(at[8], "");
}

}  // namespace
