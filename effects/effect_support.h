// Pieces the picture effects share: loading a texture during show
// initialisation, and camera-facing sprites built from a camera's view matrix.
#pragma once

#include <memory>

#include "ogl/texture.h"

class ogl_camera;

// A texture for the data file `name` with both filters set to `filter`, bound
// once so that its picture is read and transferred now. Needs a current context.
std::unique_ptr<ogl_texture> load_effect_texture(const char* name, int filter);

// What the additive picture effects draw with: blending on with
// glBlendFunc(GL_ONE, GL_ONE); depth test, face culling and lighting off;
// texturing on.
void set_additive_textured_state();

// The camera's right (first row) and up (second row) directions in scene
// coordinates, from the view matrix its last apply loaded.
struct sprite_axes {
    float right[3];
    float up[3];
};
sprite_axes camera_sprite_axes(const ogl_camera& camera);

// A rectangle of a sprite's picture in texture coordinates.
struct sprite_extent {
    float s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
    bool empty() const { return s1 <= s0 || t1 <= t0; }
};

// The part of the texture's picture that is not black, grown by one texel on
// every side. Under additive blending the rest adds nothing, so drawing only
// this part gives the same frame with less to fill. A texture without a
// picture gives the whole square (it draws as plain colour); an all-black one
// an empty extent. Reads the picture back once: call at load time.
sprite_extent lit_extent(ogl_texture* texture);

// Four vertices of a square sprite of half-size s centred on (x, y, z), facing
// the camera, inside a glBegin(GL_QUADS): texture (0, 0) at P + s(U - R),
// (1, 0) at P + s(R + U), (1, 1) at P + s(R - U), (0, 1) at P - s(R + U).
// With an extent, only that part of the square, at the same place in it.
void emit_sprite(const sprite_axes& a, float x, float y, float z, float s, const sprite_extent& part = {});
