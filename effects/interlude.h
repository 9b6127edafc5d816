// Placeholder effect: draws nothing until its own work lands.
#pragma once
#include "script/effect.h"

class efekt_05 : public EFEKT {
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
