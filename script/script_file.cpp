// Reading and writing the show's tables as text.
#include "script/script_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "platform/read_file.h"
#include "script/cue_kind.h"
#include "script/effect_registry.h"
#include "script/seek.h"

namespace {

// "efekt_01 ... efekt_11": the names a schedule entry may give, for the
// file's head and its messages.
std::string effect_names() {
    // Only the first and last names appear, so the registry must hold at least one entry.
    const effect_registry& r = registered_effects();
    return std::string(r.entries[0].name) + " ... " + r.entries[r.count - 1].name;
}

// "-1 fall, 1 rise, 2 flash, 3 lay out, 0 hold": the kinds a cue may give
// with their names, for the file's head (the ones that move the level
// first, hold last).
std::string cue_kind_names() {
    std::string moving, held;
    // Each kind goes in with a leading ", "; hold goes into its own string so that it ends up
    // last. substr(2) drops the first separator.
    for (const cue_kind_name& c : CUE_KINDS)
        (c.kind == KIND_HOLD ? held : moving) += ", " + std::to_string(c.kind) + " " + c.name;
    return (moving + held).substr(2);
}

// "-1, 0, 1, 2, 3": the kinds' numbers, for the reader's message.
std::string cue_kind_numbers() {
    std::string out;
    for (const cue_kind_name& c : CUE_KINDS) out += (out.empty() ? "" : ", ") + std::to_string(c.kind);
    return out;
}

}  // namespace

std::string script_number(double v) {
    char buf[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

namespace {

std::string number(double v) { return script_number(v); }

// Quotes and backslashes gain a backslash, which split removes again; a null label is written as
// two quotes with nothing between them.
std::string quoted(const char* label) {
    std::string out = "\"";
    for (const char* c = label ? label : ""; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

// Each item's line as the writer gives it (no line end).
std::string schedule_text(const schedule_entry& e) {
    // An effect missing from the registry gets a null name and is written as none.
    const char* name = script_effect_name(e.effect);
    return std::string("schedule ") + (name ? name : "none") + " " + number(e.start);
}

std::string sync_text(const sync_event& e) { return "sync " + number(e.time) + " " + quoted(e.label); }

// kind is written as a whole number, the form the reader checks against the kind table.
std::string cue_text(const overlay_cue& c) {
    return "cue " + number(c.time) + " " + number(c.value) + " " + number(c.speed) + " " + std::to_string(c.kind) +
           " " + quoted(c.label);
}

// One line cut into words; a word in double quotes keeps its spaces.
struct token {
    std::string text;
    bool quoted;
};

// Spaces and tabs separate words. Inside quotes a backslash takes the next character as it is. A
// quote inside an unquoted word is plain text, and a closing quote ends its word even with no
// blank after it, so "ab"cd gives two words.
bool split(const std::string& line, std::vector<token>& out, std::string& problem) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        token t{"", line[i] == '"'};
        if (t.quoted) {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash as the line's last character is kept as text, and the label is then
                // reported as unclosed.
                if (c == '\\' && i < line.size()) {
                    t.text += line[i++];
                    continue;
                }
                t.text += c;
            }
            if (!closed) {
                problem = "the label has no closing '\"'";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
        }
        out.push_back(t);
    }
    return true;
}

// Decimal text only, as the editor's fields take it: digits with an optional
// sign, point and exponent (no hexadecimal, no inf or nan).
bool decimal_text(const std::string& s) {
    // The caller passes only non-empty text. ".5" and "5." pass; "." has no digits, "1e" has no
    // exponent digits, and "0x10" stops at the x.
    size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));) ++i, ++digits;
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t exponent = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == exponent) return false;
    }
    return i == s.size();
}

// The checks run in this order. "inf" and "1e999" read as infinite and are reported as not finite.
// "0x1A" reads whole but is not decimal. "12abc", an empty word and a quoted word are not whole,
// and neither is anything for which strtod sets ERANGE.
bool read_number(const token& t, double& v, std::string& problem) {
    char* end = nullptr;
    // Cleared so that the ERANGE test sees only this strtod's result.
    errno = 0;
    v = t.quoted || t.text.empty() ? 0.0 : std::strtod(t.text.c_str(), &end);
    const bool whole = !t.quoted && !t.text.empty() && end != t.text.c_str() && !*end;
    if (whole && !std::isfinite(v)) {
        problem = "'" + t.text + "' is not a finite number";
        return false;
    }
    if (whole && !t.quoted && !decimal_text(t.text)) {
        problem = "'" + t.text + "' is not a decimal number";
        return false;
    }
    if (!whole || errno == ERANGE) {
        problem = "'" + t.text + "' is not a number";
        return false;
    }
    return true;
}

// A time must be at least 0, below MAX_SHOW_TIME and strictly after the table's previous entry:
// after 12.5, 12.5 itself is rejected.
bool read_time(const token& t, double& v, double previous, bool has_previous, std::string& problem) {
    if (!read_number(t, v, problem)) return false;
    if (v < 0.0) {
        problem = "time " + t.text + " is negative";
        return false;
    }
    if (!(v < MAX_SHOW_TIME)) {
        problem = "time " + t.text + " lies beyond the latest show time, " + number(MAX_SHOW_TIME) + " s";
        return false;
    }
    if (has_previous && !(v > previous)) {
        problem = "time " + t.text + " does not come after the entry before it (" + number(previous) + ")";
        return false;
    }
    return true;
}

// A cue's value or speed: a level of the overlay, or its change in one step,
// from 0 to the layout's flash (10); beyond it the level runs away.
bool read_level(const token& t, const char* what, double& v, std::string& problem) {
    // Both ends are allowed: 0 and MAX_CUE_LEVEL themselves pass.
    if (!read_number(t, v, problem)) return false;
    if (v < 0.0 || v > MAX_CUE_LEVEL) {
        problem = std::string("cue ") + what + " " + t.text + " lies outside 0 to " + number(MAX_CUE_LEVEL);
        return false;
    }
    return true;
}

bool read_label(const std::vector<token>& words, size_t at, const std::string& table, std::string& label,
                std::string& problem) {
    // The label must be the quoted word at position at and the line's last word; an unquoted word
    // there counts as a missing label.
    if (words.size() <= at || !words[at].quoted) {
        problem = table + ": the label is missing (it goes in double quotes)";
        return false;
    }
    if (words.size() > at + 1) {
        problem = "text after the label: '" + words[at + 1].text + "'";
        return false;
    }
    label = words[at].text;
    return true;
}

}  // namespace

player_tables show_script::tables() const {
    // The tables point into this script's vectors. They hold only while the script lives and its
    // vectors are not changed.
    return player_tables{schedule.data(), sync_events.data(), static_cast<int>(sync_events.size()), cues.data(),
                         static_cast<int>(cues.size())};
}

const char* show_script::keep_label(const std::string& text) {
    // The tables hold bare char pointers, so each label is kept inside the script, and the pointer
    // returned refers to that copy.
    labels_.push_back(text);
    return labels_.back().c_str();
}

show_script builtin_script() {
    // Copies the compiled-in tables and their labels. source stays empty, so format_script writes
    // such a script out in full.
    show_script s;
    for (int i = 0; i < SCHEDULE_COUNT; ++i) s.schedule.push_back(schedule[i]);
    for (int i = 0; i < SYNC_EVENT_COUNT; ++i)
        s.sync_events.push_back({sync_events[i].time, s.keep_label(sync_events[i].label)});
    for (int i = 0; i < OVERLAY_CUE_COUNT; ++i) {
        overlay_cue c = overlay_cues[i];
        c.label = s.keep_label(c.label);
        s.cues.push_back(c);
    }
    return s;
}

const char* script_effect_name(const EFEKT* effect) {
    if (!effect) return "none";
    const registered_effect* e = find_registered_effect(effect);
    return e ? e->name : nullptr;
}

EFEKT* script_effect_named(const std::string& name) {
    const registered_effect* e = find_registered_effect(name.c_str());
    return e ? e->effect : nullptr;
}

// Everything is built in a fresh show_script that replaces out only when every check passes, so a
// failed read leaves out as it was. Each error reads name:line: message.
bool parse_script(const std::string& text, const std::string& name, show_script& out, std::string& error) {
    show_script s;
    int line_no = 0;
    // A byte order mark, as some editors write before UTF-8 text, is no part of the first line.
    std::vector<int> schedule_line(registered_effects().count);  // where each effect was scheduled
    int nones = 0;
    // Where the end checks report their errors: the last non-blank line, or the last line of the
    // table concerned.
    int last_line = 0, last_schedule_line = 0, last_sync_line = 0, last_cue_line = 0;
    std::string problem;
    auto fail = [&](int at, const std::string& what) {
        error = name + ":" + std::to_string(at) + ": " + what;
        return false;
    };

    size_t at = 0;
    // The mark is kept so that format_script can write it back; compare limits itself to the bytes
    // there are when text is shorter.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        s.byte_order_mark = text.substr(0, 3);
        at = 3;
    }
    while (at < text.size()) {
        // Each line loses its \n and any \r before it, and both are kept in end: a\r\nb gives a
        // with end \r\n, and b with an empty end.
        const size_t nl = text.find('\n', at);
        show_script::source_line src;
        src.text = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        src.end = nl == std::string::npos ? "" : "\n";
        at = nl == std::string::npos ? text.size() : nl + 1;
        if (!src.text.empty() && src.text.back() == '\r') {
            src.text.pop_back();
            src.end.insert(0, "\r");
        }
        // Every line, blank and comment ones included, is kept so that format_script can write it
        // back in place.
        s.source.push_back(src);
        const std::string& line = src.text;
        ++line_no;
        // A NUL ends a number's or a label's text early for the C library and the player.
        if (line.find('\0') != std::string::npos) return fail(line_no, "a NUL byte: not a line of text");
        const size_t first = line.find_first_not_of(" \t");
        // Blank lines, and lines whose first non-blank character is #, carry no item.
        if (first == std::string::npos || line[first] == '#') continue;
        last_line = line_no;
        std::vector<token> w;
        if (!split(line, w, problem)) return fail(line_no, problem);
        const std::string& table = w[0].text;

        // A quoted table name is not taken as one, so the line ends as an unknown table.
        if (table == "schedule" && !w[0].quoted) {
            if (w.size() != 3) return fail(line_no, "schedule: expected an effect and a start time");
            EFEKT* effect = nullptr;
            if (w[1].text != "none") {
                const registered_effect* named = find_registered_effect(w[1].text.c_str());
                if (!named)
                    return fail(line_no, "unknown effect '" + w[1].text + "' (" + effect_names() + ", or none)");
                const size_t k = static_cast<size_t>(named - registered_effects().begin());
                if (schedule_line[k])
                    return fail(line_no, w[1].text + " is scheduled twice (also on line " +
                                             std::to_string(schedule_line[k]) + ")");
                // No named effect may follow a none entry, so the two nones can only close the
                // schedule.
                if (nones) return fail(line_no, w[1].text + " comes after the end of the show (a none entry)");
                schedule_line[k] = line_no;
                effect = named->effect;
            } else if (++nones > 2) {
                return fail(line_no, "a third none entry: the schedule ends with the end of the show and one guard");
            }
            double start = 0.0;
            // Starts rise strictly down the schedule, the nones included: efekt_01 at 0, none at
            // 60 and none at 61 pass.
            if (!read_time(w[2], start, s.schedule.empty() ? 0.0 : s.schedule.back().start, !s.schedule.empty(),
                           problem))
                return fail(line_no, problem);
            s.schedule.push_back({effect, start});
            // line_no - 1 is the line's index in source, which counts from 0.
            s.schedule_lines.push_back(line_no - 1);
            // The table codes are 0 for schedule, 1 for sync and 2 for cue. The copy of the item
            // lets format_script tell later whether it changed.
            s.source.back().table = 0;
            s.source.back().schedule = s.schedule.back();
            last_schedule_line = line_no;
        } else if (table == "sync" && !w[0].quoted) {
            double time = 0.0;
            std::string label;
            if (w.size() < 2) return fail(line_no, "sync: expected a time and a label");
            // The time is read before the label, so a line with both wrong reports the time.
            if (!read_time(w[1], time, s.sync_events.empty() ? 0.0 : s.sync_events.back().time,
                           !s.sync_events.empty(), problem) ||
                !read_label(w, 2, "sync", label, problem))
                return fail(line_no, problem);
            s.sync_events.push_back({time, s.keep_label(label)});
            s.sync_lines.push_back(line_no - 1);
            s.source.back().table = 1;
            s.source.back().sync = s.sync_events.back();
            last_sync_line = line_no;
        } else if (table == "cue" && !w[0].quoted) {
            if (w.size() < 5) return fail(line_no, "cue: expected a time, value, speed, kind and a label");
            overlay_cue c{};
            double kind = 0.0;
            std::string label;
            if (!read_time(w[1], c.time, s.cues.empty() ? 0.0 : s.cues.back().time, !s.cues.empty(), problem) ||
                !read_level(w[2], "value", c.value, problem) || !read_level(w[3], "speed", c.speed, problem) ||
                !read_number(w[4], kind, problem))
                return fail(line_no, problem);
            // The kind is checked while still a double, so 1.5 matches no kind and is rejected
            // before the cast to int, while 1e0 passes as 1.
            if (!cue_kind_named(kind))
                return fail(line_no, "kind " + w[4].text + " is not one of " + cue_kind_numbers());
            if (!read_label(w, 5, "cue", label, problem)) return fail(line_no, problem);
            c.kind = static_cast<int>(kind);
            c.label = s.keep_label(label);
            s.cues.push_back(c);
            s.cue_lines.push_back(line_no - 1);
            s.source.back().table = 2;
            s.source.back().cue = c;
            last_cue_line = line_no;
        } else {
            return fail(line_no, "unknown table '" + table + "' (schedule, sync or cue)");
        }
    }

    // With no schedule at all, the error goes on the last non-blank line, which is 0 in a file
    // without one.
    if (s.schedule.empty()) return fail(last_line, "no schedule entries");
    if (nones != 2 || s.schedule[s.schedule.size() - 2].effect != nullptr)
        return fail(last_schedule_line,
                    "the schedule must end with two none entries (the end of the show and the look-ahead guard)");
    // Two nones and at least one effect make at least three entries.
    if (s.schedule.size() < 3) return fail(last_schedule_line, "the schedule has no effect");
    // The first none's start is the end of the show.
    const double end = s.schedule[s.schedule.size() - 2].start;
    // Both tables need two entries and one after the end: with the end at 60, the last sync time
    // must exceed 60.
    if (s.sync_events.size() < 2 || !(s.sync_events.back().time > end))
        return fail(last_sync_line ? last_sync_line : last_line,
                    "the sync events need a last entry after the end of the show (" + number(end) + ")");
    if (s.cues.size() < 2 || !(s.cues.back().time > end))
        return fail(last_cue_line ? last_cue_line : last_line,
                    "the cues need a last entry after the end of the show (" + number(end) + ")");
    out = std::move(s);
    return true;
}

bool read_script_file(const std::string& path, show_script& out, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ":0: a folder, not a script file";
        return false;
    }
    std::string text;
    if (!platform::read_file(path, text)) {
        error = path + ":0: cannot open the file: " + std::strerror(errno);
        return false;
    }
    return parse_script(text, path, out, error);
}

std::string format_script(const player_tables& tables) {
    int count = 0;
    // Counts up to and including the second null effect: A, B, none, none gives 4. The tables must
    // hold two null effects.
    for (int nones = 0; nones < 2; ++count)
        if (!tables.schedule[count].effect) ++nones;
    return format_script(tables, count);
}

std::string format_script(const player_tables& tables, int schedule_count) {
    // The head takes the names and kinds from the registry and the kind table. The items follow
    // table by table, without the file's own layout.
    std::string out =
        "# The show's tables: one entry a line, times in seconds of show time.\n"
        "# schedule EFFECT START                   " + effect_names() + "; none: end of the show, then the guard\n"
        "# sync     TIME \"LABEL\"\n"
        "# cue      TIME VALUE SPEED KIND \"LABEL\"  KIND: " + cue_kind_names() + "\n";
    for (int i = 0; i < schedule_count; ++i) out += schedule_text(tables.schedule[i]) + "\n";
    for (int i = 0; i < tables.sync_count; ++i) out += sync_text(tables.sync_events[i]) + "\n";
    for (int i = 0; i < tables.cue_count; ++i) out += cue_text(tables.cues[i]) + "\n";
    return out;
}

std::string format_script(const show_script& script) {
    // With no source lines, as from builtin_script, the script is written out in full.
    if (script.source.empty())
        return format_script(script.tables(), static_cast<int>(script.schedule.size()));
    const int n = static_cast<int>(script.source.size());
    // The first non-empty line end found is the one used for every line this adds.
    std::string line_end = "\n";  // for added lines: the file's own
    for (const show_script::source_line& l : script.source)
        if (!l.end.empty()) {
            line_end = l.end;
            break;
        }
    // Each source line's item now: kept as it is when unchanged, else its
    // text; added items' lines go before or after the line of their table's
    // nearest item from the file.
    std::vector<int> owner(n, -1);
    std::vector<std::string> now(n);
    std::vector<std::vector<std::string>> before(n), after(n);
    std::vector<std::string> tail;
    // For one table, each item first claims its recorded source line if that line is valid,
    // unclaimed and of this table, and it gets new text only if it changed. Each item left without
    // a line then goes after the nearest earlier placed item, else before the nearest later one,
    // else at the end. With items 0 to 3 where only 1 and 3 have lines, 0 goes before 1's line and
    // 2 after it.
    auto place = [&](int table, const std::vector<int>& lines, size_t count,
                     const std::function<bool(size_t, const show_script::source_line&)>& unchanged,
                     const std::function<std::string(size_t)>& text) {
        std::vector<int> at(count, -1);
        for (size_t i = 0; i < count; ++i) {
            const int l = i < lines.size() ? lines[i] : -1;
            if (l >= 0 && l < n && owner[l] < 0 && script.source[l].table == table) {
                owner[l] = table;
                // now stays empty for an unchanged item, which keeps the source text.
                if (!unchanged(i, script.source[l])) now[l] = text(i);
                at[i] = l;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            if (at[i] >= 0) continue;
            int p = static_cast<int>(i) - 1, q = static_cast<int>(i) + 1;
            while (p >= 0 && at[p] < 0) --p;
            while (q < static_cast<int>(count) && at[q] < 0) ++q;
            // Several items placed by the same line keep their order, since they are pushed in
            // index order.
            if (p >= 0)
                after[at[p]].push_back(text(i));
            else if (q < static_cast<int>(count))
                before[at[q]].push_back(text(i));
            else
                tail.push_back(text(i));
        }
    };
    place(
        0, script.schedule_lines, script.schedule.size(),
        [&](size_t i, const show_script::source_line& l) {
            return script.schedule[i].effect == l.schedule.effect && script.schedule[i].start == l.schedule.start;
        },
        [&](size_t i) { return schedule_text(script.schedule[i]); });
    place(
        1, script.sync_lines, script.sync_events.size(),
        [&](size_t i, const show_script::source_line& l) {
            return script.sync_events[i].time == l.sync.time && std::strcmp(script.sync_events[i].label, l.sync.label) == 0;
        },
        [&](size_t i) { return sync_text(script.sync_events[i]); });
    place(
        2, script.cue_lines, script.cues.size(),
        [&](size_t i, const show_script::source_line& l) {
            const overlay_cue &a = script.cues[i], &b = l.cue;
            return a.time == b.time && a.value == b.value && a.speed == b.speed && a.kind == b.kind &&
                   std::strcmp(a.label, b.label) == 0;
        },
        [&](size_t i) { return cue_text(script.cues[i]); });

    std::vector<std::pair<std::string, std::string>> out;  // lines and their ends
    // Lines of no table are kept as they are. A table line that no item claimed, because its item
    // is gone, is dropped.
    for (int l = 0; l < n; ++l) {
        const show_script::source_line& src = script.source[l];
        for (const std::string& t : before[l]) out.push_back({t, line_end});
        if (src.table < 0)
            out.push_back({src.text, src.end});
        else if (owner[l] >= 0)
            out.push_back({now[l].empty() ? src.text : now[l], src.end});
        for (const std::string& t : after[l]) out.push_back({t, line_end});
    }
    for (const std::string& t : tail) out.push_back({t, line_end});
    std::string text = script.byte_order_mark;
    for (size_t i = 0; i < out.size(); ++i)
        text += out[i].first + (out[i].second.empty() && i + 1 < out.size() ? line_end : out[i].second);
    return text;
}

// Writes the full form from the tables, not the form that keeps the source; "wb" writes the text
// byte for byte.
bool write_script_file(const std::string& path, const player_tables& tables, std::string& error) {
    const std::string text = format_script(tables);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and either failure gives the same message.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
