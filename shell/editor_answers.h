// What the editor's page is told (shell/editor_web.cpp answers its calls with
// these): the tables and the edit's state, the reactions an edit would shift
// and the veil's curve as JSON, and the data pack's tempo. Kept apart from
// the page's exports so the desktop tests reach them.
#pragma once

#include <string>
#include <vector>

#include "script/timeline_edit.h"

// The tables, the file's name, the show's end, the undo and redo levels, the
// effects' reactions, the frame grid's rate and the cue kinds' names.
std::string edit_tables_json(const timeline_edit& edit);
// {"error": ERROR, "shifts": [...]}: what an insert or a removal would shift.
std::string shifts_json(const std::string& error, const std::vector<reaction_shift>& shifts);
// The show's effects in their order, each with what it shows
// (script/effect_registry.h): [{"name": "efekt_01", "shows": "..."}, ...].
std::string effects_json();
// The veil's levels, to 4 significant digits (drawn, not kept).
std::string veil_levels_json(const std::vector<float>& levels);

// The tempo of the data pack's music: the first number of the text (after
// '#' comment lines), from 20 to 400 beats a minute; false with the problem.
bool parse_tempo(const std::string& text, double& beats_per_minute, std::string& problem);
