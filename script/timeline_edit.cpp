// Editing the show's tables, each edit judged by the script reader.
#include "script/timeline_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "script/effect.h"
#include "script/effect_registry.h"
#include "script/frame_overlay.h"
#include "script/seek.h"

namespace {

constexpr int kEffectCount = 11;

// Turns a zero-based number into an effect name: k = 0 gives "efekt_01" and k = 10 gives
// "efekt_11".
std::string effect_name(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "efekt_%02d", k + 1);
    return name;
}

// The final return 0 is reached only for a lane value outside the enum.
int table_size(const show_script& s, timeline_lane lane) {
    switch (lane) {
    case timeline_lane::schedule: return static_cast<int>(s.schedule.size());
    case timeline_lane::sync: return static_cast<int>(s.sync_events.size());
    case timeline_lane::cue: return static_cast<int>(s.cues.size());
    }
    return 0;
}

// Used for neighbour lookups too, so an index of -1 or one past the end counts as no item.
bool valid(const show_script& s, timeline_item item) { return item.index >= 0 && item.index < table_size(s, item.lane); }

// The item's time: to change in a show_script, to read in a const one.
template <class Script>
auto& time_of(Script& s, timeline_item item) {
    // The cue case breaks out of the switch, so every path returns a reference of one type. That
    // type is double& for a show_script and const double& for a const one.
    switch (item.lane) {
    case timeline_lane::schedule: return s.schedule[item.index].start;
    case timeline_lane::sync: return s.sync_events[item.index].time;
    case timeline_lane::cue: break;
    }
    return s.cues[item.index].time;
}

// Indexed by the enum's value, so this order must stay schedule, sync, cue, as in timeline_lane.
const char* table_name(timeline_lane lane) {
    static const char* const tables[] = {"schedule", "sync", "cue"};
    return tables[static_cast<int>(lane)];
}

// Always returns false, so a caller can refuse with `return no_such_item(...)`. The message reads
// like "there is no cue entry 7".
bool no_such_item(timeline_item item, std::string& problem) {
    problem = std::string("there is no ") + table_name(item.lane) + " entry " + std::to_string(item.index);
    return false;
}

// An item's new time between its neighbours, or the problem named by the
// edit made: "sync 9 at 40 s would pass sync 10 (19.6 s): events keep their order".
bool keeps_order(const show_script& s, timeline_item item, double t, std::string& problem) {
    // The first and last items have only one neighbour, because valid rejects index - 1 = -1 and
    // index + 1 = size.
    const timeline_item before{item.lane, item.index - 1}, after{item.lane, item.index + 1};
    // Written as !(t > ...) so that landing exactly on a neighbour's time is refused. A NaN time
    // also fails both tests whenever a neighbour exists.
    const bool past_before = valid(s, before) && !(t > time_of(s, before));
    const bool past_after = valid(s, after) && !(t < time_of(s, after));
    if (!past_before && !past_after) return true;
    // When both neighbours are passed, the later one is named.
    const timeline_item other = past_after ? after : before;
    const double at = time_of(s, other);
    // Indexed by lane, so this list has the same order as table_name's.
    static const char* const kept[] = {"entries", "events", "cues"};
    problem = std::string(table_name(item.lane)) + " " + std::to_string(item.index) + " at " + script_number(t) +
              " s would " + (t == at ? "land on " : "pass ") + table_name(item.lane) + " " +
              std::to_string(other.index) + " (" + script_number(at) + " s): " + kept[static_cast<int>(item.lane)] +
              " keep their order";
    return false;
}

// A time on the frame grid (a frame's own time), or one moved freely to the nearest millisecond.
double on_grid(double t, int fps) { return frame_time(std::lround(t * fps), fps); }
// Rounds half away from zero, so 1.23456 becomes 1.235.
double to_millisecond(double t) { return std::round(t * 1000.0) / 1000.0; }

// The items of each table that a selection names.
struct selection {
    // One flag per item, indexed by lane value, then by index.
    std::vector<bool> chosen[3];
    selection(const show_script& s, const std::vector<timeline_item>& items) {
        // Each flag vector is sized to its table. Items with invalid indices are skipped, and a
        // duplicate only sets the same flag again.
        for (int lane = 0; lane < 3; ++lane) chosen[lane].assign(table_size(s, static_cast<timeline_lane>(lane)), false);
        for (timeline_item i : items)
            if (valid(s, i)) chosen[static_cast<int>(i.lane)][i.index] = true;
    }
};

// Compares effect pointers and times exactly and labels by content. judge uses it to tell whether
// text written from the tables reads back unchanged.
bool same_tables(const show_script& a, const show_script& b) {
    if (a.schedule.size() != b.schedule.size() || a.sync_events.size() != b.sync_events.size() ||
        a.cues.size() != b.cues.size())
        return false;
    for (size_t i = 0; i < a.schedule.size(); ++i)
        if (a.schedule[i].effect != b.schedule[i].effect || a.schedule[i].start != b.schedule[i].start) return false;
    for (size_t i = 0; i < a.sync_events.size(); ++i)
        if (a.sync_events[i].time != b.sync_events[i].time ||
            std::strcmp(a.sync_events[i].label, b.sync_events[i].label) != 0)
            return false;
    for (size_t i = 0; i < a.cues.size(); ++i) {
        const overlay_cue &x = a.cues[i], &y = b.cues[i];
        if (x.time != y.time || x.value != y.value || x.speed != y.speed || x.kind != y.kind ||
            std::strcmp(x.label, y.label) != 0)
            return false;
    }
    return true;
}

}  // namespace

// Built once on the first call from every registered effect's reactions. stable_sort orders them
// by sync index and keeps registration order among reactions to the same index.
const std::vector<sync_reaction>& sync_reactions() {
    static const std::vector<sync_reaction> reactions = [] {
        std::vector<sync_reaction> r;
        for (const registered_effect& e : registered_effects())
            for (effect_reaction& x : e.effect->reactions()) r.push_back({x.index, e.name, std::move(x.what)});
        std::stable_sort(r.begin(), r.end(),
                         [](const sync_reaction& a, const sync_reaction& b) { return a.index < b.index; });
        return r;
    }();
    return reactions;
}

// Reactions follow an index, not an event. Removing sync 5 gives index 5 the time of the old sync
// 6. An index past the table's end maps to MAX_SHOW_TIME, and only moments that differ exactly are
// reported.
std::vector<reaction_shift> reaction_shifts(const show_script& before, const show_script& after) {
    auto moment = [](const show_script& s, int index) {
        return index < static_cast<int>(s.sync_events.size()) ? s.sync_events[index].time : MAX_SHOW_TIME;
    };
    std::vector<reaction_shift> shifts;
    for (const sync_reaction& r : sync_reactions()) {
        const double from = moment(before, r.index), to = moment(after, r.index);
        if (from != to) shifts.push_back({r, from, to});
    }
    return shifts;
}

// A fresh overlay is stepped frame by frame in time order, so each level depends on every cue
// reached before it.
std::vector<float> veil_levels(const show_script& script, int fps) {
    // An overlay without bars: its level follows the cues as the show's does.
    frame_overlay veil;
    const player_tables tables = script.tables();
    const double end = show_end_time(tables);
    std::vector<float> levels;
    int cue = 0;
    // Frames run from 0 while their time is before the show's end; the last frame starts before
    // the end.
    for (long k = 0; frame_time(k, fps) < end; ++k) {
        const double t = frame_time(k, fps);
        while (cue + 1 < tables.cue_count && t >= tables.cues[cue + 1].time) ++cue;
        veil.catch_up(t, tables.cues[cue]);
        levels.push_back(veil.level);
    }
    return levels;
}

// The history starts with the built-in tables written as text, so history_[0] and text() are valid
// before any edit.
timeline_edit::timeline_edit(const std::string& name) : script_(builtin_script()), name_(name) {
    history_.push_back(format_script(script_.tables()));
}

// Reads into a separate show_script, so a refused text leaves the tables, name and history as they
// were.
bool timeline_edit::load(const std::string& text, const std::string& name, std::string& error) {
    show_script fresh;
    if (!parse_script(text, name, fresh, error)) return false;
    script_ = std::move(fresh);
    name_ = name;
    // The file as it is: edits change only their own lines of it.
    history_.assign(1, text);
    at_ = 0;
    group_started_ = false;
    return true;
}

// Candidates are other lanes' items, then the playhead, then the nearest beat. Because consider
// uses <=, a later candidate wins a tie. Example: bpm 150, t = 14.35 and reach 0.05 give k =
// round(35.875) = 36 and a beat at 14.4, exactly 0.05 away, which is taken.
double timeline_edit::snap(double t, const snap_rule& rule, timeline_lane lane) const {
    // Negative drag positions clamp to 0 before any snapping, so no result is below 0.
    t = std::max(t, 0.0);
    if (!rule.on) return t;
    // best = -1 means nothing found yet. distance starts at reach, so only candidates within reach
    // count, and each accepted one narrows it.
    double best = -1.0, distance = rule.reach;
    auto consider = [&](double x) {
        if (std::fabs(x - t) <= distance) {
            distance = std::fabs(x - t);
            best = x;
        }
    };
    if (rule.reach > 0.0) {
        for (int other = 0; other < 3; ++other) {
            // The dragged item's own lane is skipped, so it cannot snap to itself or to its
            // neighbours.
            if (other == static_cast<int>(lane)) continue;
            for (int i = 0; i < table_size(script_, static_cast<timeline_lane>(other)); ++i)
                consider(time_of(script_, {static_cast<timeline_lane>(other), i}));
        }
        if (rule.playhead >= 0.0) consider(rule.playhead);
        if (rule.beats_per_minute > 0.0) {
            // k * 60 / bpm, one rounding: beats at 150 a minute land on 0.4, 0.8, 14.4 exactly.
            const double k = std::round(t * rule.beats_per_minute / 60.0);
            consider(k * 60.0 / rule.beats_per_minute);
        }
    }
    // With no candidate in reach, t goes to the nearest frame. At 50 fps, t = 1.013 rounds to
    // frame lround(50.65) = 51.
    if (best >= 0.0) return best;
    const int fps = rule.fps > 0 ? rule.fps : FRAME_GRID_FPS;
    return frame_time(std::lround(t * fps), fps);
}

const std::string& timeline_edit::base(bool before_group) const {
    // Once a group's first edit has pushed its state, at_ - 1 is the state before the group. A
    // move therefore always starts from the tables before the drag.
    return before_group && grouping_ && group_started_ ? history_[at_ - 1] : history_[at_];
}

// Parses the source text, applies the change, writes the result, reads that text back and
// compares. It is const: on refusal, error holds the reason and the history is untouched.
bool timeline_edit::judge(const std::function<bool(show_script&, std::string&)>& change, const std::string& from,
                          show_script& out, std::string& text, std::string& error) const {
    show_script work;
    if (!parse_script(from, name_, work, error)) return false;  // a text of the history always reads
    if (!change(work, error)) return false;
    text = format_script(work);
    // The written text must pass the reader itself, so an edit the file format would refuse never
    // reaches the history.
    if (!parse_script(text, name_, out, error)) return false;
    // A value that the text form cannot carry exactly shows up here as a difference.
    if (!same_tables(work, out)) {
        error = name_ + ": the edit would not read back as it was made";
        return false;
    }
    return true;
}

bool timeline_edit::edit(const std::function<bool(show_script&, std::string&)>& change, std::string& error,
                         bool before_group) {
    show_script fresh;
    std::string text;
    if (!judge(change, base(before_group), fresh, text, error)) return false;
    error.clear();
    // An edit that leaves the text as it is counts as success and adds no undo level.
    if (text == history_[at_]) return true;
    // Inside a group that has already pushed a state, that state is overwritten, so the whole drag
    // undoes as one step.
    if (grouping_ && group_started_) {
        history_[at_] = std::move(text);
    } else {
        // A new edit drops every redo state beyond at_.
        history_.resize(at_ + 1);
        history_.push_back(std::move(text));
        ++at_;
        // Marks the group as started only when a group is open, so the group's later edits
        // overwrite this state.
        group_started_ = grouping_;
    }
    // The tables in use change only after the edit has been judged and recorded.
    script_ = std::move(fresh);
    return true;
}

bool timeline_edit::preview(const std::function<bool(show_script&, std::string&)>& change,
                            std::vector<reaction_shift>& shifts, std::string& error) const {
    show_script fresh;
    std::string text;
    // Judged against the state in use, not the group's base. Shifts are measured from script_, and
    // nothing is stored.
    if (!judge(change, history_[at_], fresh, text, error)) return false;
    shifts = reaction_shifts(script_, fresh);
    return true;
}

bool timeline_edit::move(const std::vector<timeline_item>& items, timeline_item anchor, double to,
                         const snap_rule& rule, std::string& error) {
    show_script from;
    // For a drag in progress this is the text from before the group, so repeated moves do not
    // accumulate.
    if (!parse_script(base(true), name_, from, error)) return false;
    if (!valid(from, anchor)) return no_such_item(anchor, error);
    // The minimum spacing kept between moved and unmoved items: one frame.
    const double gap = 1.0 / (rule.fps > 0 ? rule.fps : FRAME_GRID_FPS);
    const selection sel(from, items);
    // The amount the anchor must travel; every selected item moves by the same amount.
    double dt = snap(to, rule, anchor.lane) - time_of(from, anchor);
    // The amount is cut where an item would come within a frame of an item
    // left out of the move, or below 0; items already closer stay where they are.
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    for (int lane = 0; lane < 3; ++lane) {
        const std::vector<bool>& chosen = sel.chosen[lane];
        const int n = static_cast<int>(chosen.size());
        for (int i = 0; i < n; ++i) {
            if (!chosen[i]) continue;
            const timeline_lane l = static_cast<timeline_lane>(lane);
            const double t = time_of(from, {l, i});
            // Selected neighbours move together, so the bound comes from the nearest unselected
            // item on each side.
            int before = i - 1, after = i + 1;
            while (before >= 0 && chosen[before]) --before;
            while (after < n && chosen[after]) ++after;
            // With no unselected item before, the bound is -t, which keeps this item at or above
            // 0.
            lo = std::max(lo, (before >= 0 ? time_of(from, {l, before}) + gap : 0.0) - t);
            // Example: an item at 5.0, an unmoved item after it at 6.0 and a gap of 0.04 give hi =
            // 0.96.
            if (after < n) hi = std::min(hi, time_of(from, {l, after}) - gap - t);
        }
    }
    // A bound the current layout already breaks (lo above 0 or hi below 0) becomes 0. Items
    // already too close are then neither pushed apart nor allowed closer.
    dt = std::min(std::max(dt, std::min(lo, 0.0)), std::max(hi, 0.0));
    const int fps = rule.fps > 0 ? rule.fps : FRAME_GRID_FPS;
    // The anchor's exact destination after cutting. It may be a beat or another lane's time off
    // the frame grid.
    const double anchor_to = time_of(from, anchor) + dt;
    return edit(
        [&](show_script& s, std::string&) {
            // In a started group, this writes the pre-drag text over the group's state. end_group
            // then sees no change and drops it.
            if (dt == 0.0) return true;  // nowhere: no time is touched
            // Each item lands on the frame grid (freely: on a millisecond), not a sum's last digits;
            // the anchor where it was snapped (a beat or another lane's item).
            for (int lane = 0; lane < 3; ++lane)
                for (size_t i = 0; i < sel.chosen[lane].size(); ++i) {
                    if (!sel.chosen[lane][i]) continue;
                    const timeline_item it{static_cast<timeline_lane>(lane), static_cast<int>(i)};
                    double& t = time_of(s, it);
                    const bool is_anchor = it.lane == anchor.lane && it.index == anchor.index;
                    // An anchor snapped to an off-grid target lands exactly there. The other
                    // items, and an on-grid anchor, take the grid.
                    if (is_anchor && rule.on && anchor_to != on_grid(anchor_to, fps))
                        t = anchor_to;
                    else
                        t = rule.on ? on_grid(t + dt, fps) : to_millisecond(t + dt);
                }
            return true;
        },
        error, true);
}

// Only the neighbour order is checked here; the rest is left to judge's round trip.
bool timeline_edit::set_time(timeline_item item, double t, std::string& error) {
    return edit(
        [&](show_script& s, std::string& problem) {
            if (!valid(s, item)) return no_such_item(item, problem);
            if (!keeps_order(s, item, t, problem)) return false;
            time_of(s, item) = t;
            return true;
        },
        error);
}

namespace {

// Shared by set_label and set_item.
bool put_label(show_script& s, timeline_item item, const std::string& label, std::string& problem) {
    if (!valid(s, item)) return no_such_item(item, problem);
    if (item.lane == timeline_lane::schedule) {
        problem = "a schedule entry has no label";
        return false;
    }
    // Text after a NUL would be lost on the way to the file.
    if (label.find('\0') != std::string::npos) {
        problem = "a label cannot hold a NUL character";
        return false;
    }
    // keep_label's returned pointer is what gets stored in the table.
    const char* kept = s.keep_label(label);
    if (item.lane == timeline_lane::sync)
        s.sync_events[item.index].label = kept;
    else
        s.cues[item.index].label = kept;
    return true;
}

bool put_effect(show_script& s, int index, const std::string& effect, std::string& problem) {
    if (!valid(s, {timeline_lane::schedule, index})) return no_such_item({timeline_lane::schedule, index}, problem);
    EFEKT* e = script_effect_named(effect);
    // The name "none" is accepted with a null effect, which the tables read as the end of the
    // show.
    if (!e && effect != "none") {
        problem = "unknown effect '" + effect + "' (efekt_01 ... efekt_11, or none)";
        return false;
    }
    s.schedule[index].effect = e;
    return true;
}

// Values are stored as given; only judge's round trip can refuse them.
bool put_cue(show_script& s, int index, double value, double speed, int kind, std::string& problem) {
    if (!valid(s, {timeline_lane::cue, index})) return no_such_item({timeline_lane::cue, index}, problem);
    overlay_cue& c = s.cues[index];
    c.value = value;
    c.speed = speed;
    c.kind = kind;
    return true;
}

}  // namespace

bool timeline_edit::set_label(timeline_item item, const std::string& label, std::string& error) {
    return edit([&](show_script& s, std::string& problem) { return put_label(s, item, label, problem); }, error);
}

bool timeline_edit::set_cue(int index, double value, double speed, int kind, std::string& error) {
    return edit([&](show_script& s, std::string& problem) { return put_cue(s, index, value, speed, kind, problem); },
                error);
}

bool timeline_edit::set_effect(int index, const std::string& effect, std::string& error) {
    return edit([&](show_script& s, std::string& problem) { return put_effect(s, index, effect, problem); }, error);
}

// The time is written first, then the lane's fields. A failure anywhere refuses the whole edit,
// because the work copy is thrown away.
bool timeline_edit::set_item(timeline_item item, const item_fields& f, std::string& error) {
    return edit(
        [&](show_script& s, std::string& problem) {
            if (!valid(s, item)) return no_such_item(item, problem);
            if (!keeps_order(s, item, f.time, problem)) return false;
            time_of(s, item) = f.time;
            switch (item.lane) {
            case timeline_lane::schedule: return put_effect(s, item.index, f.effect, problem);
            case timeline_lane::sync: return put_label(s, item, f.label, problem);
            case timeline_lane::cue:
                return put_label(s, item, f.label, problem) &&
                       put_cue(s, item.index, f.value, f.speed, f.kind, problem);
            }
            return true;
        },
        error);
}

namespace {

// An item added at `at` of its table: it has no line of the file yet.
void added_line(std::vector<int>& lines, std::ptrdiff_t at) {
    // -1 marks an item with no line in the file yet. at may equal size, for an append.
    if (at >= 0 && static_cast<size_t>(at) <= lines.size()) lines.insert(lines.begin() + at, -1);
}

// Keeps each table's line map the same length and order as the table.
void removed_line(std::vector<int>& lines, int at) {
    if (at >= 0 && static_cast<size_t>(at) < lines.size()) lines.erase(lines.begin() + at);
}

bool insert_item(show_script& s, timeline_lane lane, double t, std::string& problem,
                 const std::string& named = "") {
    // Inserted times always take the default frame grid, whatever snap rule the caller uses.
    t = on_grid(t, FRAME_GRID_FPS);
    // The new item goes after every item at or before t. With syncs at 1, 2, 2, 3, an insert at 2
    // lands at index 3.
    auto later = [t](double x) { return x > t; };
    if (lane == timeline_lane::sync) {
        auto at = std::find_if(s.sync_events.begin(), s.sync_events.end(),
                               [&](const sync_event& e) { return later(e.time); });
        added_line(s.sync_lines, at - s.sync_events.begin());
        s.sync_events.insert(at, {t, s.keep_label("new")});
    } else if (lane == timeline_lane::cue) {
        auto at = std::find_if(s.cues.begin(), s.cues.end(), [&](const overlay_cue& c) { return later(c.time); });
        // At the front there is no earlier cue, so the value-initialised cue gives zero value,
        // speed and kind.
        overlay_cue c = at == s.cues.begin() ? overlay_cue{} : *(at - 1);
        c.time = t;
        c.label = s.keep_label("new");
        added_line(s.cue_lines, at - s.cues.begin());
        s.cues.insert(at, c);
    } else {
        // The effect named, else the first one not yet scheduled.
        auto scheduled = [&](EFEKT* e) {
            return std::any_of(s.schedule.begin(), s.schedule.end(),
                               [e](const schedule_entry& x) { return x.effect == e; });
        };
        EFEKT* effect = nullptr;
        if (!named.empty()) {
            effect = script_effect_named(named);
            // A named effect is refused if it is unknown or already scheduled.
            if (!effect || scheduled(effect)) {
                problem = effect ? named + " is scheduled already" : "unknown effect '" + named + "'";
                return false;
            }
        }
        // Without a name, efekt_01 to efekt_11 are tried in order and the first unscheduled one is
        // taken.
        for (int k = 0; k < kEffectCount && !effect; ++k)
            if (!scheduled(script_effect_named(effect_name(k)))) effect = script_effect_named(effect_name(k));
        if (!effect) {
            problem = "all eleven effects are scheduled; remove one first";
            return false;
        }
        auto at = std::find_if(s.schedule.begin(), s.schedule.end(),
                               [&](const schedule_entry& x) { return later(x.start); });
        added_line(s.schedule_lines, at - s.schedule.begin());
        s.schedule.insert(at, {effect, t});
    }
    return true;
}

bool remove_items(show_script& s, const std::vector<timeline_item>& items, std::string& problem) {
    // Every item is checked before anything is erased, so a bad index refuses the whole removal.
    for (timeline_item i : items)
        if (!valid(s, i)) return no_such_item(i, problem);
    const selection sel(s, items);
    // Erasing from the highest index down keeps the lower indices pointing at the items they
    // named.
    for (int i = static_cast<int>(sel.chosen[0].size()) - 1; i >= 0; --i)
        if (sel.chosen[0][i]) {
            s.schedule.erase(s.schedule.begin() + i);
            removed_line(s.schedule_lines, i);
        }
    for (int i = static_cast<int>(sel.chosen[1].size()) - 1; i >= 0; --i)
        if (sel.chosen[1][i]) {
            s.sync_events.erase(s.sync_events.begin() + i);
            removed_line(s.sync_lines, i);
        }
    for (int i = static_cast<int>(sel.chosen[2].size()) - 1; i >= 0; --i)
        if (sel.chosen[2][i]) {
            s.cues.erase(s.cues.begin() + i);
            removed_line(s.cue_lines, i);
        }
    return true;
}

}  // namespace

bool timeline_edit::insert(timeline_lane lane, double t, std::string& error, const std::string& effect) {
    return edit([&](show_script& s, std::string& problem) { return insert_item(s, lane, t, problem, effect); },
                error);
}

bool timeline_edit::remove(const std::vector<timeline_item>& items, std::string& error) {
    return edit([&](show_script& s, std::string& problem) { return remove_items(s, items, problem); }, error);
}

bool timeline_edit::insert_shifts(timeline_lane lane, double t, std::vector<reaction_shift>& shifts,
                                  std::string& error) const {
    // No effect is named, so the preview uses the same default pick as insert without one.
    return preview([&](show_script& s, std::string& problem) { return insert_item(s, lane, t, problem); }, shifts,
                   error);
}

bool timeline_edit::remove_shifts(const std::vector<timeline_item>& items, std::vector<reaction_shift>& shifts,
                                  std::string& error) const {
    return preview([&](show_script& s, std::string& problem) { return remove_items(s, items, problem); }, shifts,
                   error);
}

void timeline_edit::begin_group() {
    grouping_ = true;
    // The group's first edit will push a new state; its later edits overwrite that state.
    group_started_ = false;
}

void timeline_edit::end_group() {
    // A drag that came back where it began is no edit.
    if (group_started_ && history_[at_] == history_[at_ - 1]) history_.resize(at_--);
    grouping_ = false;
    group_started_ = false;
}

bool timeline_edit::undo() {
    if (at_ == 0) return false;
    std::string error;
    --at_;
    // Clearing this makes the next edit in an open group push a new state rather than overwrite
    // the one undone to.
    group_started_ = false;
    // The stored text is read back into the tables in use, and the result of that read is
    // returned.
    return parse_script(history_[at_], name_, script_, error);
}

bool timeline_edit::redo() {
    // Fails when at_ is already the last state, such as after any new edit, which drops the redo
    // states.
    if (at_ + 1 >= static_cast<int>(history_.size())) return false;
    std::string error;
    ++at_;
    group_started_ = false;
    return parse_script(history_[at_], name_, script_, error);
}
