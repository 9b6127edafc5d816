// The frame: clearing (where each frame begins, so where the array cache
// ages), the viewport, read-back, presenting a frame in a browser page, and
// the reset to a fresh context's state.
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {
// A fresh context's state: light 0 starts white, as in OpenGL.
state initial_state() {
    state s;
    s.lights[0].diffuse[0] = s.lights[0].diffuse[1] = s.lights[0].diffuse[2] = 1.0f;
    s.lights[0].specular[0] = s.lights[0].specular[1] = s.lights[0].specular[2] = 1.0f;
    return s;
}
}  // namespace

state g = initial_state();

// A page shows its canvas when control returns to the browser, and the show
// clears right after each swap: that clear waits here until the next frame
// draws or reads, so the canvas keeps the finished frame meanwhile.
namespace {
void run_held_clear() {
    if (g.held_clear != 0) {
        const bool other_colour = std::memcmp(g.held_clear_colour, g.clear_colour, sizeof g.clear_colour) != 0;
        if (other_colour)
            glClearColor(g.held_clear_colour[0], g.held_clear_colour[1], g.held_clear_colour[2],
                         g.held_clear_colour[3]);
        glClear(g.held_clear);
        if (other_colour) glClearColor(g.clear_colour[0], g.clear_colour[1], g.clear_colour[2], g.clear_colour[3]);
        g.held_clear = 0;
    }
}
}  // namespace

void clear_held() {
    run_held_clear();
    g.hold_clears = false;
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
    if (g.hold_clears) {
        // Two clears in a row with different colours: the first is done now.
        if (g.held_clear != 0 && std::memcmp(g.held_clear_colour, g.clear_colour, sizeof g.clear_colour) != 0)
            run_held_clear();
        g.held_clear |= mask;
        std::memcpy(g.held_clear_colour, g.clear_colour, sizeof g.clear_colour);
        return;
    }
    glClear(mask);
}
void glffClearColor(GLfloat r, GLfloat gr, GLfloat b, GLfloat a) {
    g.clear_colour[0] = r;
    g.clear_colour[1] = gr;
    g.clear_colour[2] = b;
    g.clear_colour[3] = a;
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
    if (!g.depth_16_steps) {
        g.depth_16_steps = true;
        forget_programs();
    }
}

void glff_present(void) {
    flush_batch();
    // A frame that was only cleared since the last present shows as cleared.
    run_held_clear();
    g.hold_clears = true;
}

void glff_reset(void) {
    g = initial_state();
    forget_programs();
    forget_vertex_objects();
    forget_array_cache();
    forget_batches();
}

}  // extern "C"
