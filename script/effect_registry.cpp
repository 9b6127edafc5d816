// Looking effects up in the registry.
#include "script/effect_registry.h"

#include <cstring>

// Exact, case-sensitive match in registry order; name goes to strcmp unchecked, so it must not be
// null.
const registered_effect* find_registered_effect(const char* name) {
    for (const registered_effect& e : registered_effects())
        if (std::strcmp(name, e.name) == 0) return &e;
    return nullptr;
}

// Matched by address: only the registered instance itself is found.
const registered_effect* find_registered_effect(const EFEKT* effect) {
    for (const registered_effect& e : registered_effects())
        if (e.effect == effect) return &e;
    return nullptr;
}
