// Capabilities, errors, the attribute stack and the functions the context
// keeps itself (blending, depth, culling), passed on only when they change.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {

// What glPushAttrib saves: the attributes, not the matrices, texture objects
// or arrays.
struct attributes {
    bool lighting, fog, texture_2d, normalize, depth_test, blend, cull_face;
    GLenum blend_src, blend_dst, depth_func, cull_mode;
    float color[4], normal[3], tex_coord[4];
    light_state lights[kLights];
    material_state front;
    float model_ambient[4];
    bool local_viewer;
    GLenum fog_mode;
    float fog_density, fog_start, fog_end, fog_color[4];
    GLenum env_mode;
    float env_color[4];
    GLenum shade_model;
    GLuint bound_texture;
};
std::vector<attributes> attribute_stack;

bool* capability(GLenum cap) {
    switch (cap) {
    case E::LIGHTING: return &g.lighting;
    case E::FOG: return &g.fog;
    case GL_TEXTURE_2D: return &g.texture_2d;
    case E::NORMALIZE: return &g.normalize;
    default: return is_light(cap) ? &g.lights[cap - E::LIGHT0].enabled : nullptr;
    }
}

bool* context_capability(GLenum cap) {
    switch (cap) {
    case GL_DEPTH_TEST: return &g.depth_test;
    case GL_BLEND: return &g.blend;
    case GL_CULL_FACE: return &g.cull_face;
    default: return nullptr;
    }
}

}  // namespace

void set_error(GLenum e) {
    if (g.error == GL_NO_ERROR) g.error = e;
}

void unsupported(const char* what, GLenum value) {
    std::printf("glff: %s 0x%04X is not supported\n", what, value);
    std::fflush(stdout);
    set_error(GL_INVALID_ENUM);
}

void set_capability(GLenum cap, bool on) {
    if (bool* c = capability(cap)) {
        *c = on;
    } else if (bool* cc = context_capability(cap)) {
        if (*cc == on) return;
        flush_batch();
        *cc = on;
        if (on) glEnable(cap); else glDisable(cap);
    } else {
        unsupported(on ? "glEnable of" : "glDisable of", cap);
    }
}

}  // namespace glff

using namespace glff;

extern "C" {

void glffEnable(GLenum cap) { set_capability(cap, true); }
void glffDisable(GLenum cap) { set_capability(cap, false); }
GLboolean glffIsEnabled(GLenum cap) {
    if (bool* c = capability(cap)) return *c ? GL_TRUE : GL_FALSE;
    if (bool* cc = context_capability(cap)) return *cc ? GL_TRUE : GL_FALSE;
    return glIsEnabled(cap);
}
GLenum glffGetError(void) {
    flush_batch();
    const GLenum e = g.error;
    g.error = GL_NO_ERROR;
    return e != GL_NO_ERROR ? e : glGetError();
}

void glffPushAttrib(GLbitfield) {
    if (attribute_stack.size() >= 16) {  // OpenGL's minimum attribute stack depth
        set_error(E::STACK_OVERFLOW);
        return;
    }
    attributes a;
    a.lighting = g.lighting, a.fog = g.fog, a.texture_2d = g.texture_2d, a.normalize = g.normalize;
    a.depth_test = g.depth_test, a.blend = g.blend, a.cull_face = g.cull_face;
    a.blend_src = g.blend_src, a.blend_dst = g.blend_dst, a.depth_func = g.depth_func, a.cull_mode = g.cull_mode;
    std::memcpy(a.color, g.color, sizeof a.color);
    std::memcpy(a.normal, g.normal, sizeof a.normal);
    std::memcpy(a.tex_coord, g.tex_coord, sizeof a.tex_coord);
    std::copy(g.lights, g.lights + kLights, a.lights);
    a.front = g.front;
    std::memcpy(a.model_ambient, g.model_ambient, sizeof a.model_ambient);
    a.local_viewer = g.local_viewer;
    a.fog_mode = g.fog_mode, a.fog_density = g.fog_density, a.fog_start = g.fog_start, a.fog_end = g.fog_end;
    std::memcpy(a.fog_color, g.fog_color, sizeof a.fog_color);
    a.env_mode = g.env_mode;
    std::memcpy(a.env_color, g.env_color, sizeof a.env_color);
    a.shade_model = g.shade_model;
    a.bound_texture = g.bound_texture;
    attribute_stack.push_back(a);
}
void glffPopAttrib(void) {
    if (attribute_stack.empty()) {
        set_error(E::STACK_UNDERFLOW);
        return;
    }
    const attributes a = attribute_stack.back();
    attribute_stack.pop_back();
    g.lighting = a.lighting, g.fog = a.fog, g.texture_2d = a.texture_2d, g.normalize = a.normalize;
    // The context's own state goes through the entries, which pass on changes.
    set_capability(GL_DEPTH_TEST, a.depth_test);
    set_capability(GL_BLEND, a.blend);
    set_capability(GL_CULL_FACE, a.cull_face);
    glffBlendFunc(a.blend_src, a.blend_dst);
    glffDepthFunc(a.depth_func);
    glffCullFace(a.cull_mode);
    std::memcpy(g.color, a.color, sizeof a.color);
    std::memcpy(g.normal, a.normal, sizeof a.normal);
    std::memcpy(g.tex_coord, a.tex_coord, sizeof a.tex_coord);
    std::copy(a.lights, a.lights + kLights, g.lights);
    g.front = a.front;
    std::memcpy(g.model_ambient, a.model_ambient, sizeof a.model_ambient);
    g.local_viewer = a.local_viewer;
    g.fog_mode = a.fog_mode, g.fog_density = a.fog_density, g.fog_start = a.fog_start, g.fog_end = a.fog_end;
    std::memcpy(g.fog_color, a.fog_color, sizeof a.fog_color);
    g.env_mode = a.env_mode;
    std::memcpy(g.env_color, a.env_color, sizeof a.env_color);
    g.shade_model = a.shade_model;
    if (g.bound_texture != a.bound_texture) glffBindTexture(GL_TEXTURE_2D, a.bound_texture);
}

void glffBlendFunc(GLenum s, GLenum d) {
    if (s == g.blend_src && d == g.blend_dst) return;
    flush_batch();
    g.blend_src = s;
    g.blend_dst = d;
    glBlendFunc(s, d);
}
void glffDepthFunc(GLenum f) {
    if (f == g.depth_func) return;
    flush_batch();
    g.depth_func = f;
    glDepthFunc(f);
}
void glffCullFace(GLenum m) {
    if (m == g.cull_mode) return;
    flush_batch();
    g.cull_mode = m;
    glCullFace(m);
}

}  // extern "C"
