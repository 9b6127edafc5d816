// Texture loading and camera-facing sprites shared by the picture effects.
#include "effects/effect_support.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "ogl/camera.h"

std::unique_ptr<ogl_texture> load_effect_texture(const char* name, int filter) {
    std::unique_ptr<ogl_texture> texture(new ogl_texture);
    texture->set_name(name);
    texture->min_filter = filter;
    texture->mag_filter = filter;
    texture->params_dirty = true;
    texture->bind();
    return texture;
}

void set_additive_textured_state() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
}

sprite_axes camera_sprite_axes(const ogl_camera& camera) {
    const float* m = camera.modelview;
    return sprite_axes{{m[0], m[4], m[8]}, {m[1], m[5], m[9]}};
}

sprite_extent lit_extent(ogl_texture* texture) {
    sprite_extent whole;
    if (!texture || !texture->uploaded) return whole;
    texture->bind();
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0) return whole;
    std::vector<unsigned char> texels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    int c0 = w, c1 = -1, r0 = h, r1 = -1;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const unsigned char* t = &texels[(static_cast<size_t>(r) * w + c) * 4];
            if (t[0] == 0 && t[1] == 0 && t[2] == 0) continue;
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
        }
    }
    if (c1 < 0) return sprite_extent{0.0f, 0.0f, 0.0f, 0.0f};
    // One texel of black around the lit part, so that a fragment on the
    // rectangle's edge samples black on either side of it.
    sprite_extent e;
    e.s0 = static_cast<float>(std::max(0, c0 - 1)) / static_cast<float>(w);
    e.s1 = static_cast<float>(std::min(w, c1 + 2)) / static_cast<float>(w);
    e.t0 = static_cast<float>(std::max(0, r0 - 1)) / static_cast<float>(h);
    e.t1 = static_cast<float>(std::min(h, r1 + 2)) / static_cast<float>(h);
    return e;
}

// A point of the sprite's square at texture coordinates (s, t): s runs from
// -R to +R, t from +U to -U. For the corners of the whole square the factors
// are exactly +-1, giving the same vertices as the sums written out.
static void sprite_vertex(const sprite_axes& a, float x, float y, float z, float size, float s, float t) {
    const float* r = a.right;
    const float* u = a.up;
    const float fr = 2.0f * s - 1.0f;
    const float fu = 1.0f - 2.0f * t;
    glTexCoord2f(s, t);
    glVertex3f(x + size * (fr * r[0] + fu * u[0]), y + size * (fr * r[1] + fu * u[1]),
               z + size * (fr * r[2] + fu * u[2]));
}

void emit_sprite(const sprite_axes& a, float x, float y, float z, float s, const sprite_extent& part) {
    sprite_vertex(a, x, y, z, s, part.s0, part.t0);
    sprite_vertex(a, x, y, z, s, part.s1, part.t0);
    sprite_vertex(a, x, y, z, s, part.s1, part.t1);
    sprite_vertex(a, x, y, z, s, part.s0, part.t1);
}
