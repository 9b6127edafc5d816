// The editor page's answers: JSON and the tempo.
#include "shell/editor_answers.h"

#include <cstdlib>
#include <sstream>

#include "script/cue_kind.h"
#include "script/effect_registry.h"
#include "script/seek.h"
#include "shell/json_writer.h"

namespace {

// "index", "effect" and "what" of a reaction, inside its object.
void reaction_fields(json_writer& out, const sync_reaction& r) {
    // Shared by the tables answer and the shifts answer, so both name a reaction the same way.
    out.key("index").value(r.index).key("effect").value(r.effect).key("what").value(r.what);
}

}  // namespace

// One object holds all the page needs: the tables, undo and redo counts, reactions, the default
// frame rate and the cue kinds' names.
std::string edit_tables_json(const timeline_edit& edit) {
    const show_script& s = edit.script();
    json_writer out;
    out.begin_object();
    out.key("name").value(edit.name());
    out.key("end").value(show_end_time(s.tables()));
    out.key("undo").value(edit.undo_levels()).key("redo").value(edit.redo_levels());
    out.key("schedule").begin_array();
    for (const schedule_entry& e : s.schedule)
        out.begin_object().key("effect").value(script_effect_name(e.effect)).key("start").value(e.start).end_object();
    out.end_array();
    out.key("sync").begin_array();
    for (const sync_event& e : s.sync_events)
        out.begin_object().key("time").value(e.time).key("label").value(e.label).end_object();
    out.end_array();
    out.key("cues").begin_array();
    for (const overlay_cue& c : s.cues) {
        out.begin_object().key("time").value(c.time).key("value").value(c.value).key("speed").value(c.speed);
        out.key("kind").value(c.kind).key("label").value(c.label).end_object();
    }
    out.end_array();
    out.key("reactions").begin_array();
    for (const sync_reaction& r : sync_reactions()) {
        out.begin_object();
        reaction_fields(out, r);
        out.end_object();
    }
    out.end_array();
    out.key("frame_rate").value(FRAME_GRID_FPS);
    out.key("cue_kinds").begin_array();
    for (const cue_kind_name& k : CUE_KINDS)
        out.begin_object().key("kind").value(static_cast<int>(k.kind)).key("name").value(k.name).end_object();
    out.end_array();
    return out.end_object().text();
}

std::string shifts_json(const std::string& error, const std::vector<reaction_shift>& shifts) {
    json_writer out;
    // "error" is always written, empty when the edit would be accepted, with the shifts after it.
    out.begin_object().key("error").value(error).key("shifts").begin_array();
    for (const reaction_shift& s : shifts) {
        out.begin_object();
        reaction_fields(out, s.reaction);
        out.key("from").value(s.from).key("to").value(s.to).end_object();
    }
    return out.end_array().end_object().text();
}

std::string effects_json() {
    json_writer out;
    out.begin_array();
    for (const registered_effect& e : registered_effects())
        out.begin_object().key("name").value(e.name).key("shows").value(e.shows).end_object();
    return out.end_array().text();
}

std::string veil_levels_json(const std::vector<float>& levels) {
    json_writer out;
    out.begin_array();
    // Each level is written rounded to 4 digits, which keeps the array short.
    for (float v : levels) out.rounded(v, 4);
    return out.end_array().text();
}

// The first line that is neither blank nor a # comment decides; later lines are ignored.
bool parse_tempo(const std::string& text, double& beats_per_minute, std::string& problem) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        char* end = nullptr;
        const double v = std::strtod(line.c_str() + first, &end);
        // end == start means no number was read. The negated range test also refuses NaN. Trailing
        // text is ignored, so "150 bpm" gives 150.
        if (end == line.c_str() + first || !(v >= 20.0 && v <= 400.0)) {
            problem = "'" + line + "' is not a tempo from 20 to 400 beats a minute";
            return false;
        }
        beats_per_minute = v;
        return true;
    }
    // Reached by an empty file or one holding only blank and comment lines.
    problem = "no tempo in the file";
    return false;
}
