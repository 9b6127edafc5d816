// The show's effects by name: the one list that the script reader, the
// player, the seek and the built-in schedule take their effects from. Its
// entries live beside the instances (effects/show_effects.cpp), so script/
// knows the effects only through this list and the EFEKT interface: a new
// effect is its instance and one entry there (and a line of the built-in
// schedule, script/show_tables.cpp, to play it by default).
#pragma once

class EFEKT;
class ogl_scene;

struct registered_effect {
    const char* name;   // as script files name it: "efekt_01" ...
    EFEKT* effect;      // the one static instance
    ogl_scene** scene;  // where show_init hands it the scene; null: it takes none
    const char* shows;  // what it shows, in two to four plain words: the editor names it by this beside its name
};

struct effect_registry {
    const registered_effect* entries;
    int count;
    const registered_effect* begin() const { return entries; }
    const registered_effect* end() const { return entries + count; }
};

// Every effect of the show, in their order of construction. Constant data:
// usable from any static initialiser.
const effect_registry& registered_effects();

// The entry with this name, or of this instance; null when there is none.
const registered_effect* find_registered_effect(const char* name);
const registered_effect* find_registered_effect(const EFEKT* effect);
