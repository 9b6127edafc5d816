// Texture loading and camera-facing sprites shared by the picture effects.
#include "effects/effect_support.h"

#include <GL/gl.h>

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

void emit_sprite(const sprite_axes& a, float x, float y, float z, float s) {
    const float* r = a.right;
    const float* u = a.up;
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x + s * (u[0] - r[0]), y + s * (u[1] - r[1]), z + s * (u[2] - r[2]));
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + s * (r[0] + u[0]), y + s * (r[1] + u[1]), z + s * (r[2] + u[2]));
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x + s * (r[0] - u[0]), y + s * (r[1] - u[1]), z + s * (r[2] - u[2]));
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x - s * (r[0] + u[0]), y - s * (r[1] + u[1]), z - s * (r[2] + u[2]));
}
