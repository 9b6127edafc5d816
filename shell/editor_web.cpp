// The show's editor in the page (index.html?edit=1): the page's hands on the
// timeline model (script/timeline_edit.h, its JSON and the tempo in
// shell/editor_answers.h) and on the show, which runs in rehearsal, paused
// at the playhead. After each edit the tables are written
// into the page's file system under the file's name and played as a script
// dropped on a rehearsing page is: the show stands at the same time under
// them, the frame there redrawn. Each answer lives until the next call.
#include <emscripten.h>

#include <GL/gl.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "platform/read_file.h"
#include "script/cursors.h"
#include "script/seek.h"
#include "script/timeline_edit.h"
#include "shell/editor_answers.h"
#include "shell/rehearsal.h"
#include "shell/shell.h"

namespace {

timeline_edit g_edit;
std::string g_answer;

const char* answer(std::string text) {
    g_answer = std::move(text);
    return g_answer.c_str();
}

// Items as the page lists them: "LANE:INDEX" separated by spaces (lane 0
// schedule, 1 sync, 2 cue).
std::vector<timeline_item> items_of(const char* list) {
    std::vector<timeline_item> items;
    std::istringstream in(list ? list : "");
    int lane = 0, index = 0;
    char colon = 0;
    while (in >> lane >> colon >> index)
        if (colon == ':' && lane >= 0 && lane <= 2) items.push_back({static_cast<timeline_lane>(lane), index});
    return items;
}

timeline_lane lane_of(int lane) { return static_cast<timeline_lane>(lane < 0 || lane > 2 ? 0 : lane); }

// The show under the tables in use, at the same time.
void follow() {
    const std::string& path = g_edit.name();
    FILE* f = std::fopen(path.c_str(), "wb");
    const std::string& text = g_edit.text();
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    std::string error;
    if (!written)
        std::printf("Editor: cannot write %s\n", path.c_str());
    else if (!shell_play_script(path.c_str(), error))
        std::printf("Editor: the show did not take the tables: %s\n", error.c_str());
    std::fflush(stdout);
}

// An edit's answer: empty when applied (the show following when it changed
// anything), else the problem.
const char* edited(bool ok, const std::string& before, const std::string& error) {
    if (ok && g_edit.text() != before) follow();
    return answer(ok ? "" : error);
}

}  // namespace

extern "C" {

// The tables, the file's name, undo and redo levels, the reactions, the frame
// grid's rate and the cue kinds (JSON).
EMSCRIPTEN_KEEPALIVE const char* web_edit_tables() { return answer(edit_tables_json(g_edit)); }

// The show's effects in their order, each with what it shows (JSON).
EMSCRIPTEN_KEEPALIVE const char* web_edit_effects() { return answer(effects_json()); }

// The veil's level at each frame of the frame grid under the tables in use (JSON).
EMSCRIPTEN_KEEPALIVE const char* web_edit_veil() {
    return answer(veil_levels_json(veil_levels(g_edit.script(), FRAME_GRID_FPS)));
}

// The file to save.
EMSCRIPTEN_KEEPALIVE const char* web_edit_text() { return g_edit.text().c_str(); }

// The data pack's tempo in beats a minute; 0 (and a log line) without one.
EMSCRIPTEN_KEEPALIVE double web_edit_tempo() {
    std::string text, problem;
    double bpm = 0.0;
    if (!platform::read_data_file("data\\tempo.txt", text))
        problem = "the data pack has no tempo.txt";
    else if (parse_tempo(text, bpm, problem))
        return bpm;
    std::printf("Editor: no beats to snap to: %s\n", problem.c_str());
    std::fflush(stdout);
    return 0.0;
}

// Moves the listed items together so that item (lane, index) lands on `to`,
// snapped (snap: 0 off; else to frames, and to beats at `bpm`, other lanes'
// items and the playhead at `playhead` within `reach` seconds).
EMSCRIPTEN_KEEPALIVE const char* web_edit_move(const char* items, int lane, int index, double to, int snap,
                                               double bpm, double reach, double playhead) {
    snap_rule rule;
    rule.on = snap != 0;
    rule.beats_per_minute = bpm;
    rule.reach = reach;
    rule.playhead = playhead;
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.move(items_of(items), {lane_of(lane), index}, to, rule, error);
    return edited(ok, before, error);
}

EMSCRIPTEN_KEEPALIVE const char* web_edit_set_time(int lane, int index, double t) {
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.set_time({lane_of(lane), index}, t, error);
    return edited(ok, before, error);
}

EMSCRIPTEN_KEEPALIVE const char* web_edit_set_label(int lane, int index, const char* label) {
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.set_label({lane_of(lane), index}, label ? label : "", error);
    return edited(ok, before, error);
}

EMSCRIPTEN_KEEPALIVE const char* web_edit_set_cue(int index, double value, double speed, int kind) {
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.set_cue(index, value, speed, kind, error);
    return edited(ok, before, error);
}

EMSCRIPTEN_KEEPALIVE const char* web_edit_set_effect(int index, const char* effect) {
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.set_effect(index, effect ? effect : "", error);
    return edited(ok, before, error);
}

// A form's fields, taken as one edit or not at all (label: sync events and
// cues; effect: schedule entries; value, speed and kind: cues).
EMSCRIPTEN_KEEPALIVE const char* web_edit_set_item(int lane, int index, double t, const char* label,
                                                   const char* effect, double value, double speed, int kind) {
    item_fields fields;
    fields.time = t;
    fields.label = label ? label : "";
    fields.effect = effect ? effect : "";
    fields.value = value;
    fields.speed = speed;
    fields.kind = kind;
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.set_item({lane_of(lane), index}, fields, error);
    return edited(ok, before, error);
}

// A new item at t; a schedule entry's effect is `effect` ("": the first not yet scheduled).
EMSCRIPTEN_KEEPALIVE const char* web_edit_insert(int lane, double t, const char* effect) {
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.insert(lane_of(lane), t, error, effect ? effect : "");
    return edited(ok, before, error);
}

EMSCRIPTEN_KEEPALIVE const char* web_edit_remove(const char* items) {
    const std::string before = g_edit.text();
    std::string error;
    const bool ok = g_edit.remove(items_of(items), error);
    return edited(ok, before, error);
}

// What an insert or a removal would shift, before it is made:
// {"error": "...", "shifts": [...]}.
EMSCRIPTEN_KEEPALIVE const char* web_edit_insert_shifts(int lane, double t) {
    std::vector<reaction_shift> shifts;
    std::string error;
    g_edit.insert_shifts(lane_of(lane), t, shifts, error);
    return answer(shifts_json(error, shifts));
}

EMSCRIPTEN_KEEPALIVE const char* web_edit_remove_shifts(const char* items) {
    std::vector<reaction_shift> shifts;
    std::string error;
    g_edit.remove_shifts(items_of(items), shifts, error);
    return answer(shifts_json(error, shifts));
}

// A drag begins (1) or ends (0): its moves undo as one.
EMSCRIPTEN_KEEPALIVE void web_edit_group(int on) {
    if (on)
        g_edit.begin_group();
    else
        g_edit.end_group();
}

EMSCRIPTEN_KEEPALIVE int web_edit_undo() {
    if (!g_edit.undo()) return 0;
    follow();
    return 1;
}

EMSCRIPTEN_KEEPALIVE int web_edit_redo() {
    if (!g_edit.redo()) return 0;
    follow();
    return 1;
}

// Opens the script file at `path` (in the page's file system): empty when its
// tables are in use (the history starts again), else its problem.
EMSCRIPTEN_KEEPALIVE const char* web_edit_open(const char* path) {
    std::string text, error;
    if (!platform::read_file(path, text)) return answer(std::string(path) + ":0: cannot open the file");
    if (!g_edit.load(text, path, error)) return answer(error);
    follow();
    return answer("");
}

// The show at the frame of show time t (snapped to the frame grid).
EMSCRIPTEN_KEEPALIVE void web_edit_seek(double t) { rehearsal_seek(t); }

// Plays (1) or pauses (0) the show with its music.
EMSCRIPTEN_KEEPALIVE void web_edit_play(int on) {
    if (rehearsing() && rehearsal_paused() == (on != 0)) rehearsal_key('p');
}

// Draws the frame due now at once (as the page's next display frame would)
// and waits for the GPU to finish it: the bench's end of an edit. The
// milliseconds spent issuing the frame's calls (the rest is the wait).
EMSCRIPTEN_KEEPALIVE double web_edit_draw_now() {
    const double began = emscripten_get_now();
    shell_iteration();
    const double issued = emscripten_get_now();
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return issued - began;
}

// The tables a still or the bench draws, from the script file at `path`,
// before the show starts: empty when they are in use, else the problem.
EMSCRIPTEN_KEEPALIVE const char* web_still_script(const char* path) {
    static show_script still_script;
    std::string error;
    if (!read_script_file(path, still_script, error)) return answer(error);
    use_show_tables(still_script.tables());
    return answer("");
}

}  // extern "C"
