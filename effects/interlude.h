// The empty interlude: draws nothing of its own and leaves the stage to the
// frame overlay's white wall and its flash.
#pragma once
#include "script/effect.h"

class efekt_05 : public EFEKT {
public:
    // Runs the (empty) steps and reports a drawn frame, so the player draws
    // the overlay over whatever the frame buffer was cleared to.
    int render(double t) override;
    void start() override;  // sets started only: no GL state, ticks_done untouched
    void load() override;
    void unload() override;
    void tick() override;
};
