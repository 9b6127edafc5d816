// The frame: clearing (where each frame begins, so where the array cache
// ages), the viewport, read-back, presenting a frame in a browser page, and
// the reset to a fresh context's state.
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {
// A fresh context's state: light 0 starts white, as in OpenGL.
gl_state initial_state() {
    gl_state s;
    light_state& l = s.lighting.lights[0];
    l.diffuse[0] = l.diffuse[1] = l.diffuse[2] = 1.0f;
    l.specular[0] = l.specular[1] = l.specular[2] = 1.0f;
    return s;
}
}  // namespace

gl_state g = initial_state();
layer_state layer;

// A page shows its canvas when control returns to the browser, and the show
// clears right after each swap: that clear waits here until the next frame
// draws or reads, so the canvas keeps the finished frame meanwhile.
namespace {
bool held_in_other_colour() {
    return std::memcmp(layer.held_clear_colour, g.colour_buffer.clear_colour, sizeof layer.held_clear_colour) != 0;
}
void run_held_clear() {
    if (layer.held_clear != 0) {
        const bool other_colour = held_in_other_colour();
        const float* held = layer.held_clear_colour;
        const float* now = g.colour_buffer.clear_colour;
        if (other_colour) glClearColor(held[0], held[1], held[2], held[3]);
        glClear(layer.held_clear);
        if (other_colour) glClearColor(now[0], now[1], now[2], now[3]);
        layer.held_clear = 0;
    }
}
}  // namespace

void clear_held() {
    run_held_clear();
    layer.hold_clears = false;
}

}  // namespace glff

using namespace glff;

extern "C" {

void glffClear(GLbitfield mask) {
    flush_batch();
    if (mask & GL_COLOR_BUFFER_BIT) {
        age_array_cache();
        age_batches();
    }
    if (layer.hold_clears) {
        // Two clears in a row with different colours: the first is done now.
        if (layer.held_clear != 0 && held_in_other_colour()) run_held_clear();
        layer.held_clear |= mask;
        std::memcpy(layer.held_clear_colour, g.colour_buffer.clear_colour, sizeof layer.held_clear_colour);
        return;
    }
    glClear(mask);
}
void glffClearColor(GLfloat r, GLfloat gr, GLfloat b, GLfloat a) {
    float* c = g.colour_buffer.clear_colour;
    c[0] = r;
    c[1] = gr;
    c[2] = b;
    c[3] = a;
    glClearColor(r, gr, b, a);
}
void glffViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    flush_batch();
    glViewport(x, y, w, h);
}
void glffReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels) {
    flush_batch();
    clear_held();
    glReadPixels(x, y, w, h, format, type, pixels);
}
void glffFinish(void) {
    flush_batch();
    clear_held();
    glFinish();
}

void glff_canvas_frame(int width, int height) {
    flush_batch();
    glViewport(0, 0, width, height);
    layer.depth_16_steps = true;
}

void glff_present(void) {
    flush_batch();
    // A frame that was only cleared since the last present shows as cleared.
    run_held_clear();
    layer.hold_clears = true;
}

void glff_reset(void) {
    g = initial_state();
    layer = layer_state();
    forget_programs();
    forget_vertex_objects();
    forget_array_cache();
    forget_batches();
}

}  // extern "C"
