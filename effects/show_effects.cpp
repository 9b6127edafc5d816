// The effect instances, in their order of construction, and the registry
// that names them (script/effect_registry.h): a new effect is an instance
// and an entry here.
#include "effects/show_effects.h"

#include "script/effect_registry.h"

efekt_01 the_efekt_01;
efekt_02 the_efekt_02;
efekt_03 the_efekt_03;
efekt_04 the_efekt_04;
efekt_05 the_efekt_05;
efekt_06 the_efekt_06;
efekt_07 the_efekt_07;
efekt_08 the_efekt_08;
efekt_09 the_efekt_09;
efekt_10 the_efekt_10;
efekt_11 the_efekt_11;

namespace {

// The fly-throughs take the scene. What each shows is named from its frames
// (show_capture --at stills of its window).
const registered_effect k_entries[] = {
    {"efekt_01", &the_efekt_01, nullptr, "logo in strips"},
    {"efekt_02", &the_efekt_02, &the_efekt_02.scene, "rolling past houses"},
    {"efekt_03", &the_efekt_03, nullptr, "flare rings"},
    {"efekt_04", &the_efekt_04, &the_efekt_04.scene, "park and tree"},
    {"efekt_05", &the_efekt_05, nullptr, "white wall flash"},
    {"efekt_06", &the_efekt_06, &the_efekt_06.scene, "fence and pylons"},
    {"efekt_07", &the_efekt_07, nullptr, "flare rings again"},
    {"efekt_08", &the_efekt_08, &the_efekt_08.scene, "lamp-lit street"},
    {"efekt_09", &the_efekt_09, nullptr, "clouds and greets"},
    {"efekt_10", &the_efekt_10, &the_efekt_10.scene, "street under wires"},
    {"efekt_11", &the_efekt_11, nullptr, "last flare rings"},
};
const effect_registry k_registry{k_entries, static_cast<int>(sizeof k_entries / sizeof k_entries[0])};

}  // namespace

const effect_registry& registered_effects() { return k_registry; }
