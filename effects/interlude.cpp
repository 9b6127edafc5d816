// The empty interlude: every operation but the shared catch-up is empty.
#include "effects/interlude.h"

int efekt_05::render(double t) {
    catch_up(t);
    return 1;
}

void efekt_05::start() { started = true; }
void efekt_05::load() {}
void efekt_05::unload() {}
void efekt_05::tick() {}
