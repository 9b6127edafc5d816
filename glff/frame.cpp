// The frame: clearing (where each frame begins, so where the array cache
// ages), the viewport, read-back, the off-screen target a browser page draws
// into, and the reset to a fresh context's state.
#include <cstdio>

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

}  // namespace glff

using namespace glff;

extern "C" {

void glffClear(GLbitfield mask) {
    flush_batch();
    if (mask & GL_COLOR_BUFFER_BIT) {
        age_array_cache();
        age_batches();
    }
    glClear(mask);
}
void glffClearColor(GLfloat r, GLfloat gr, GLfloat b, GLfloat a) { glClearColor(r, gr, b, a); }
void glffViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    flush_batch();
    glViewport(x, y, w, h);
}
void glffReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels) {
    flush_batch();
    glReadPixels(x, y, w, h, format, type, pixels);
}
void glffFinish(void) {
    flush_batch();
    glFinish();
}

void glff_offscreen_frame(int width, int height) {
    flush_batch();
    if (g.frame_buffer == 0) {
        glGenFramebuffers(1, &g.frame_buffer);
        glGenRenderbuffers(1, &g.frame_colour);
        glGenRenderbuffers(1, &g.frame_depth);
    }
    g.frame_width = width;
    g.frame_height = height;
    glBindRenderbuffer(GL_RENDERBUFFER, g.frame_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, g.frame_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.frame_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.frame_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.frame_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("glff: the off-screen frame is incomplete\n");
        std::fflush(stdout);
    }
    glViewport(0, 0, width, height);
}

void glff_present(void) {
    flush_batch();
    if (g.frame_buffer == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.frame_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, g.frame_width, g.frame_height, 0, 0, g.frame_width, g.frame_height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, g.frame_buffer);
}

void glff_reset(void) {
    g = initial_state();
    forget_programs();
    forget_vertex_objects();
    forget_array_cache();
    forget_batches();
}

}  // extern "C"
