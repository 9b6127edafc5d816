// Placeholder fly-throughs: draw nothing until their own work lands.
#pragma once
#include "script/effect.h"

class ogl_scene;

class flyby_placeholder : public EFEKT {
public:
    ogl_scene* scene = nullptr;
    int render(double t) override {
        catch_up(t);
        return 1;
    }
    void start() override { started = true; }
    void load() override {}
    void unload() override {}
    void tick() override {}
};
class efekt_02 : public flyby_placeholder {};
class efekt_04 : public flyby_placeholder {};
class efekt_06 : public flyby_placeholder {};
class efekt_08 : public flyby_placeholder {};
class efekt_10 : public flyby_placeholder {};
