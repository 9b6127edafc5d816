// The cloud flight: soft puffs streaming toward the viewer through a round
// tunnel, and greeting strips coming out of the distance one after another.
#pragma once

#include <memory>
#include <vector>

#include "effects/effect_support.h"
#include "ogl/camera.h"
#include "ogl/texture.h"
#include "script/effect.h"

struct cloud_puff {
    float x, y, z;  // the viewer sits at the origin looking along +z
    float speed;    // z falls by speed / 10 per step
    float size;     // half-size of the sprite
    float brightness;
};

// One greet: a horizontal strip of one of the three greet pictures.
struct greet_record {
    float x, y;  // never used: greets are centred on the viewing axis
    float z;
    float unused;
    float brightness;
    float squeeze;  // 1 down to 0.1: the strip widens as it passes
    int delay;      // steps before it starts to move
    int active;
};

class efekt_09 : public EFEKT {
public:
    static constexpr int PUFF_COUNT = 30;   // 0-19 cloud1, 20-29 cloud2
    static constexpr int GREET_COUNT = 12;  // four strips of each greet picture

    std::vector<cloud_puff> puffs;  // PUFF_COUNT records, from start on
    std::unique_ptr<ogl_texture> cloud1, cloud2, g1, g2, g3;
    // The lit parts of the two cloud pictures, measured at load: the puffs
    // are drawn only there (the black rest would add nothing).
    sprite_extent cloud1_part, cloud2_part;
    ogl_camera_target_3DS camera;  // fixed viewpoint, set every frame
    float fade = 0.0f;             // brightness factor of the clouds
    greet_record greets[GREET_COUNT] = {};
    int order[GREET_COUNT];  // the order greets are shown in, shuffled by start

    efekt_09();

    // Draws only when at least one step ran in this call; 0 otherwise.
    int render(double t) override;
    void start() override;
    void load() override;
    void unload() override;  // nothing
    void tick() override;
    std::vector<effect_reaction> reactions() const override;
    int advance(double t) override;  // 0 when no step ran, as render
    void rewind() override;          // greets, order and puffs as constructed

private:
    void rebirth_position(cloud_puff& p);
    void draw();
};
