// Placeholder flare effects: draw nothing until their own work lands.
#pragma once
#include "script/effect.h"

class flare_placeholder : public EFEKT {
public:
    int render(double t) override {
        catch_up(t);
        return 1;
    }
    void start() override { started = true; }
    void load() override {}
    void unload() override {}
    void tick() override {}
};
class efekt_03 : public flare_placeholder {};
class efekt_07 : public flare_placeholder {};
class efekt_11 : public flare_placeholder {};
