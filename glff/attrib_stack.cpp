// glPushAttrib and glPopAttrib: the attribute groups saved whole, and put back
// whole by the bits they were pushed with. A group the layer alone keeps is
// copied back as it is; where the context keeps part of a group too, that part
// goes back first through its entry, which passes on what changed (drawing
// what is held first), and then the whole group is copied.
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {

void put_back(const pushed_attributes& p) {
    const attribute_groups& a = p.groups;
    const GLbitfield mask = p.mask;
    if (mask & E::ENABLE_BIT) set_capabilities(a);
    if (mask & E::CURRENT_BIT) g.current = a.current;
    if (mask & E::LIGHTING_BIT) g.lighting = a.lighting;
    if (mask & E::FOG_BIT) g.fog = a.fog;
    if (mask & E::TRANSFORM_BIT) g.transform = a.transform;
    if (mask & E::TEXTURE_BIT) {
        if (g.texture.bound != a.texture.bound) glffBindTexture(GL_TEXTURE_2D, a.texture.bound);
        g.texture = a.texture;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        const colour_buffer_attributes& c = a.colour_buffer;
        set_capability(GL_BLEND, c.blend);
        glffBlendFunc(c.blend_src, c.blend_dst);
        if (std::memcmp(g.colour_buffer.clear_colour, c.clear_colour, sizeof c.clear_colour) != 0)
            glffClearColor(c.clear_colour[0], c.clear_colour[1], c.clear_colour[2], c.clear_colour[3]);
        g.colour_buffer = c;
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        set_capability(GL_DEPTH_TEST, a.depth.test);
        glffDepthFunc(a.depth.func);
        g.depth = a.depth;
    }
    if (mask & E::POLYGON_BIT) {
        set_capability(GL_CULL_FACE, a.polygon.cull_face);
        glffCullFace(a.polygon.cull_mode);
        g.polygon = a.polygon;
    }
}

}  // namespace

}  // namespace glff

using namespace glff;

extern "C" {

void glffPushAttrib(GLbitfield mask) {
    if (g.attribute_stack.size() >= 16) {  // OpenGL's minimum attribute stack depth
        set_error(E::STACK_OVERFLOW);
        return;
    }
    g.attribute_stack.push_back({mask, g});
}

void glffPopAttrib(void) {
    if (g.attribute_stack.empty()) {
        set_error(E::STACK_UNDERFLOW);
        return;
    }
    const pushed_attributes p = g.attribute_stack.back();
    g.attribute_stack.pop_back();
    put_back(p);
}

}  // extern "C"
