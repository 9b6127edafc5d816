// The show's tables under an author's hand: items moved in time (a selection
// together, each kept between its neighbours), inserted, removed and
// relabelled, times snapped to frames, beats and the other tables' items,
// and every edit undone and redone. The script reader judges each edit: the
// tables are written to text and read back, and an edit it refuses is not
// applied, its "FILE:LINE: problem" returned instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/script_file.h"
#include "script/seek.h"

enum class timeline_lane { schedule = 0, sync = 1, cue = 2 };

struct timeline_item {
    timeline_lane lane;
    int index;
};

// Where a time lands: with `on`, on another table's item, a beat or the
// playhead within `reach` seconds (the nearest), else on the frame grid;
// off, as given.
struct snap_rule {
    bool on = true;
    int fps = FRAME_GRID_FPS;
    double beats_per_minute = 0.0;  // 0: no beats
    double reach = 0.0;
    double playhead = -1.0;  // below 0: none
};

// An effect's reaction to the sync event of one index (the effects react by
// index, not by time or label).
struct sync_reaction {
    int index;
    std::string effect;
    std::string what;
};
const std::vector<sync_reaction>& sync_reactions();

// A reaction whose moment an edit changes: the time of its event before and
// after (a time at or after the end of the show: never reached).
struct reaction_shift {
    sync_reaction reaction;
    double from, to;
};

// One item's fields as a form gives them: the time, and the label (sync
// events, cues), the effect (schedule entries) or the value, speed and kind (cues).
struct item_fields {
    double time = 0.0;
    std::string label;
    std::string effect;
    double value = 0.0, speed = 0.0;
    int kind = 0;
};

class timeline_edit {
public:
    // The compiled-in tables, named as a file called `name`.
    explicit timeline_edit(const std::string& name = "show.script");

    // Tables read from a file's text: on success they are in use and the
    // history starts again from them; else the problem and nothing changed.
    bool load(const std::string& text, const std::string& name, std::string& error);

    const show_script& script() const { return script_; }
    // The tables as the file the editor saves.
    const std::string& text() const { return history_[at_]; }
    const std::string& name() const { return name_; }

    // The time t lands on when an item of `lane` is dragged there.
    double snap(double t, const snap_rule& rule, timeline_lane lane) const;

    // Moves the items by one amount, so that `anchor` (one of them) lands on
    // `to` snapped; the amount is cut so that no item reaches an item of its
    // table left out of the move (one frame stays between them) or goes
    // below 0. Moving nowhere is no edit. Within a group the moves start
    // from the tables before the group (a drag's last move decides, however
    // many came before it).
    bool move(const std::vector<timeline_item>& items, timeline_item anchor, double to, const snap_rule& rule,
              std::string& error);
    // One item's time as typed (not snapped, not cut: the reader judges).
    bool set_time(timeline_item item, double t, std::string& error);
    bool set_label(timeline_item item, const std::string& label, std::string& error);
    bool set_cue(int index, double value, double speed, int kind, std::string& error);
    bool set_effect(int index, const std::string& effect, std::string& error);
    // All the fields of the item's table at once: one edit, taken whole or not at all.
    bool set_item(timeline_item item, const item_fields& fields, std::string& error);
    // A new item at t: a sync event or a cue labelled "new" (a cue takes the
    // value, speed and kind of the one before it), or a schedule entry for
    // the first effect not yet scheduled.
    // effect: the schedule entry's effect (one not yet scheduled); "" the first not yet scheduled.
    bool insert(timeline_lane lane, double t, std::string& error, const std::string& effect = "");
    bool remove(const std::vector<timeline_item>& items, std::string& error);
    // What insert and remove would do to the effects' reactions, not applied;
    // false with the problem when the reader would refuse the edit.
    bool insert_shifts(timeline_lane lane, double t, std::vector<reaction_shift>& shifts, std::string& error) const;
    bool remove_shifts(const std::vector<timeline_item>& items, std::vector<reaction_shift>& shifts,
                       std::string& error) const;

    // Edits between begin_group and end_group (a drag) undo as one.
    void begin_group();
    void end_group();

    bool undo();
    bool redo();
    int undo_levels() const { return at_; }
    int redo_levels() const { return static_cast<int>(history_.size()) - 1 - at_; }

private:
    show_script script_;
    std::string name_;
    std::vector<std::string> history_;  // each state's file text; at_ is the one in use
    int at_ = 0;
    bool grouping_ = false;
    bool group_started_ = false;

    // The text edits start from: the group's first state before it for a move.
    const std::string& base(bool before_group) const;
    bool edit(const std::function<bool(show_script&, std::string&)>& change, std::string& error,
              bool before_group = false);
    bool judge(const std::function<bool(show_script&, std::string&)>& change, const std::string& from,
               show_script& out, std::string& text, std::string& error) const;
    bool preview(const std::function<bool(show_script&, std::string&)>& change, std::vector<reaction_shift>& shifts,
                 std::string& error) const;
};

// Reaction moments that differ between two sets of tables.
std::vector<reaction_shift> reaction_shifts(const show_script& before, const show_script& after);
// The veil's level at each frame of a run at fps frames per second, from 0 to
// the end of the show, as the frame overlay steps it under the cues.
std::vector<float> veil_levels(const show_script& script, int fps);
