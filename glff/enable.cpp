// Capabilities, errors and the functions the context keeps itself (blending,
// depth, culling), passed on only when they change.
#include <cstdio>

#include "glff/internal.h"

namespace glff {

namespace {

// Every capability the layer knows, with where its flag is kept and whether
// the context keeps it too: glEnable, glIsEnabled and GL_ENABLE_BIT's pop all
// read this one table.
using flag_in = bool& (*)(attribute_groups&);
// One function per light index, so each light's row in the table can hold a plain function pointer
// that reads lights[i] from whatever groups it is given.
template <int i>
bool& light_enabled(attribute_groups& s) {
    return s.lighting.lights[i].enabled;
}
struct capability_entry {
    GLenum cap;
    flag_in flag;
    // When true, the flag is also sent to the real context, and only on an actual change, after
    // the held draws are flushed; when false, it lives in the layer alone.
    bool context_keeps;
};
const capability_entry kCapabilities[] = {
    {E::LIGHTING, [](attribute_groups& s) -> bool& { return s.lighting.enabled; }, false},
    {E::LIGHT0 + 0, light_enabled<0>, false},
    {E::LIGHT0 + 1, light_enabled<1>, false},
    {E::LIGHT0 + 2, light_enabled<2>, false},
    {E::LIGHT0 + 3, light_enabled<3>, false},
    {E::LIGHT0 + 4, light_enabled<4>, false},
    {E::LIGHT0 + 5, light_enabled<5>, false},
    {E::LIGHT0 + 6, light_enabled<6>, false},
    {E::LIGHT0 + 7, light_enabled<7>, false},
    {E::FOG, [](attribute_groups& s) -> bool& { return s.fog.enabled; }, false},
    {GL_TEXTURE_2D, [](attribute_groups& s) -> bool& { return s.texture.enabled_2d; }, false},
    {E::NORMALIZE, [](attribute_groups& s) -> bool& { return s.transform.normalize; }, false},
    {GL_DEPTH_TEST, [](attribute_groups& s) -> bool& { return s.depth.test; }, true},
    {GL_BLEND, [](attribute_groups& s) -> bool& { return s.colour_buffer.blend; }, true},
    {GL_CULL_FACE, [](attribute_groups& s) -> bool& { return s.polygon.cull_face; }, true},
};
// The eight LIGHT0 rows above must match kLights: changing the light count means changing the
// rows.
static_assert(kLights == 8, "one entry per light");

// A linear search over the table, giving null for a capability the layer does not know.
const capability_entry* capability(GLenum cap) {
    for (const capability_entry& c : kCapabilities)
        if (c.cap == cap) return &c;
    return nullptr;
}

}  // namespace

// Only the first error since the last glffGetError is kept; later ones are dropped until it is
// read.
void set_error(GLenum e) {
    if (g.error == GL_NO_ERROR) g.error = e;
}

void unsupported(const char* what, GLenum value) {
    std::printf("glff: %s 0x%04X is not supported\n", what, value);
    std::fflush(stdout);
    set_error(GL_INVALID_ENUM);
}

void set_capability(GLenum cap, bool on) {
    const capability_entry* c = capability(cap);
    if (!c) {
        unsupported(on ? "glEnable of" : "glDisable of", cap);
        return;
    }
    bool& flag = c->flag(g);
    // Layer-only flags are just stored, with nothing sent to the context and no flush.
    if (!c->context_keeps) {
        flag = on;
        return;
    }
    if (flag == on) return;
    // Held draws were batched under the old state, so they are drawn before the context's state
    // changes.
    flush_batch();
    flag = on;
    if (on) glEnable(cap); else glDisable(cap);
}

// Each flag goes through set_capability, so context-kept ones are sent only when they differ:
// popping with blending saved on while it is now off calls glEnable(GL_BLEND) once and leaves the
// rest untouched.
void set_capabilities(attribute_groups from) {
    for (const capability_entry& c : kCapabilities) set_capability(c.cap, c.flag(from));
}

}  // namespace glff

using namespace glff;

extern "C" {

void glffEnable(GLenum cap) { set_capability(cap, true); }
void glffDisable(GLenum cap) { set_capability(cap, false); }
GLboolean glffIsEnabled(GLenum cap) {
    if (const capability_entry* c = capability(cap)) return c->flag(g) ? GL_TRUE : GL_FALSE;
    // Capabilities outside the table are answered by the context itself.
    return glIsEnabled(cap);
}
GLenum glffGetError(void) {
    // Flushed first so that errors raised by drawing the held batch can be seen; an error the
    // layer holds takes precedence, and the context's error is read only when none is held.
    flush_batch();
    const GLenum e = g.error;
    g.error = GL_NO_ERROR;
    return e != GL_NO_ERROR ? e : glGetError();
}

void glffBlendFunc(GLenum s, GLenum d) {
    colour_buffer_attributes& c = g.colour_buffer;
    // As in glffDepthFunc and glffCullFace below, a call that changes nothing returns without
    // flushing, so repeated settings keep the batch together.
    if (s == c.blend_src && d == c.blend_dst) return;
    flush_batch();
    c.blend_src = s;
    c.blend_dst = d;
    glBlendFunc(s, d);
}
void glffDepthFunc(GLenum f) {
    if (f == g.depth.func) return;
    flush_batch();
    g.depth.func = f;
    glDepthFunc(f);
}
void glffCullFace(GLenum m) {
    if (m == g.polygon.cull_mode) return;
    flush_batch();
    g.polygon.cull_mode = m;
    glCullFace(m);
}

}  // extern "C"
