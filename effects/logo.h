// The opening logo: two pictures cut into four vertical strips each, faded
// in and out strip by strip on the first sync events of the music.
#pragma once

#include <memory>

#include "ogl/texture.h"
#include "script/effect.h"

class efekt_01 : public EFEKT {
public:
    static constexpr int STRIPS = 8;  // 0-3 the logo, 4-7 the second picture

    float left = 0.0f;   // x of the first strip's left edge (start only)
    float top = 0.0f;    // y of the top edge before scaling
    float strip_width = 0.0f;  // recomputed every frame from width_scale
    float height = 0.0f;
    float gap = 0.0f;  // space between strips (start only)
    float level[STRIPS] = {};  // brightness of each strip, kept in 0..1
    float fade[STRIPS] = {};   // change of each level per step
    float strip_x[4] = {};     // left edges before scaling
    float scale = 1.0f;        // growth of positions
    float width_scale = 1.0f;  // growth of the strip width
    std::unique_ptr<ogl_texture> logo;            // "DATA\DAVUDEMO.PNG"
    std::unique_ptr<ogl_texture> second_picture;  // "DATA\GOODLUCK.PNG"

    int render(double t) override;
    void start() override;
    void load() override;
    void unload() override;
    void tick() override;
    std::vector<effect_reaction> reactions() const override;
    void rewind() override;  // also reloads the pictures unload released

private:
    bool unloaded_ = false;
    void draw_strips(ogl_texture* texture, int first);
};
