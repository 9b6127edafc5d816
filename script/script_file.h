// The show's three tables as a plain text file: read instead of the
// compiled-in tables (--script), and written from them (--write-script).
//
// One entry a line, the table first; '#' starts a comment line:
//   schedule EFFECT START                    EFFECT: efekt_01 ... efekt_11, or none
//   sync     TIME "LABEL"
//   cue      TIME VALUE SPEED KIND "LABEL"   KIND: -1 fall, 1 rise, 2 flash, 3 lay out, 0 hold
// Labels are kept exactly, spaces included (\" and \\ inside the quotes).
// Each table's times increase; each effect is scheduled at most once; the
// schedule ends with two none entries (the end of the show and the look-ahead
// guard); the last sync event and the last cue lie after the end of the show.
// Times lie below MAX_SHOW_TIME (script/seek.h); a cue's value and speed from
// 0 to MAX_CUE_LEVEL. A UTF-8 byte order mark before the first line is skipped;
// a line holding a NUL byte is refused.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "script/player.h"
#include "script/show_tables.h"

class EFEKT;

// The highest overlay level a cue may name (the white wall's flash), and the
// largest change of level in one step.
constexpr double MAX_CUE_LEVEL = 10.0;

// Tables with their own labels; tables() is a view the player can play.
class show_script {
public:
    std::vector<schedule_entry> schedule;
    std::vector<sync_event> sync_events;
    std::vector<overlay_cue> cues;

    // The text the tables were read from, kept so that writing them again
    // changes only the lines of items edited, added or removed: comment and
    // blank lines and every untouched line stay byte for byte. Empty for
    // tables not read from a file.
    struct source_line {
        std::string text;  // without its end
        std::string end;   // "\n", "\r\n", or "" for a last line without one
        int table = -1;    // the item's table (0 schedule, 1 sync, 2 cue) as read; -1 comments and blanks
        schedule_entry schedule{};  // the item as read, in its table's field
        sync_event sync{};
        overlay_cue cue{};
    };
    std::string byte_order_mark;
    std::vector<source_line> source;
    // Each item's line in source, table by table, in the tables' order; -1
    // for an item added since (a change of table size keeps these beside it).
    std::vector<int> schedule_lines, sync_lines, cue_lines;

    show_script() = default;
    show_script(show_script&&) = default;
    show_script& operator=(show_script&&) = default;
    show_script(const show_script&) = delete;
    show_script& operator=(const show_script&) = delete;

    // Valid while this script lives and its tables are not changed.
    player_tables tables() const;
    // Keeps a copy of the text for the life of the script; the copy's address.
    const char* keep_label(const std::string& text);

private:
    std::deque<std::string> labels_;  // a deque: adding never moves the others
};

// A copy of the compiled-in tables.
show_script builtin_script();

// "efekt_01" ... "efekt_11" for the show's effects, "none" for null, null for
// an effect that is not one of the show's.
const char* script_effect_name(const EFEKT* effect);
// The show's effect of that name ("efekt_01" ... "efekt_11"); null for any other name.
EFEKT* script_effect_named(const std::string& name);

// The shortest decimal text that reads back as the same double, as the file gives times and levels.
std::string script_number(double v);

// Reads the tables from text; on a problem, false with "NAME:LINE: problem"
// in error (name is how the text is named in it) and out unchanged.
bool parse_script(const std::string& text, const std::string& name, show_script& out, std::string& error);
bool read_script_file(const std::string& path, show_script& out, std::string& error);

// The tables in the file format; reading it back gives the same values.
std::string format_script(const player_tables& tables);
// The same with the schedule's entries counted, not ended by its second none
// entry: tables being edited, which the reader is yet to judge.
std::string format_script(const player_tables& tables, int schedule_count);
// The tables over the text they were read from (their source): lines of
// items left as they were are kept as they are, changed items' lines are
// written again in place, removed ones dropped, added ones placed after the
// item before them in their table. Without a source, format_script(tables).
std::string format_script(const show_script& script);
bool write_script_file(const std::string& path, const player_tables& tables, std::string& error);
