// The flare effects: two rings of glowing camera-facing sprites circling a
// swinging centre that rushes toward the viewer once a sync event is reached.
// The three members are one design that differs only in that event.
#pragma once

#include <memory>
#include <vector>

#include "ogl/camera.h"
#include "ogl/texture.h"
#include "script/effect.h"

struct flare_particle {
    float angle;          // radians
    float orbit_radius;   // 50 ... 59
    float angular_speed;  // radians per step, -pi/32 ... 0
    float red, green, blue;
    float size;  // drawn half-size = size * 0.6
};

class flare_effect : public EFEKT {
public:
    ogl_camera_target_3DS camera;        // fixed viewpoint
    std::unique_ptr<ogl_texture> flare;  // "DATA\FLARE.PNG"
    float centre[3] = {};                // of the rings; y is never used
    float depth = 0.0f;                  // z about which the centre swings
    float phase = 0.0f;                  // angle of the swing, radians
    float swing_radius = 0.0f;
    float brightness = 0.0f;  // 0..1, scales every sprite
    int count = 0;
    std::vector<flare_particle> particles;  // count records, from start on
    float base_radius = 0.0f;
    int radius_spread = 0;
    const int idle_through;  // the steps do nothing while sync_index <= this

    int render(double t) override;
    void start() override;
    void load() override;
    void unload() override;  // nothing: texture and particles stay until destruction
    void tick() override;
    std::vector<effect_reaction> reactions() const override;

    // Fills particle i from seven draws of rnd, in field order.
    void reseed(int i, int (*rnd)());

protected:
    explicit flare_effect(int idle_through_sync) : idle_through(idle_through_sync) {}
};

// "pfff1" (sync index 12) sets it going.
class efekt_03 : public flare_effect {
public:
    efekt_03() : flare_effect(11) {}
};

// The first "pfff2" (sync index 20).
class efekt_07 : public flare_effect {
public:
    efekt_07() : flare_effect(19) {}
};

// The second "pfff2" (sync index 29).
class efekt_11 : public flare_effect {
public:
    efekt_11() : flare_effect(28) {}
};
