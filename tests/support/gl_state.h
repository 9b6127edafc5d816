// A snapshot of the fixed-function GL state the effects and the overlay set,
// read back with glGet*/glIsEnabled, for tests that compare state before and after.
#pragma once
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace test_support {

struct gl_state {
    bool lighting, depth_test, cull_face, blend, texture_2d;
    GLint blend_src, blend_dst, matrix_mode;
    std::array<GLfloat, 16> projection, modelview;
    std::array<GLfloat, 4> clear_color;

    static gl_state read() {
        gl_state s{};
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.depth_test = glIsEnabled(GL_DEPTH_TEST);
        s.cull_face = glIsEnabled(GL_CULL_FACE);
        s.blend = glIsEnabled(GL_BLEND);
        s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_BLEND_SRC, &s.blend_src);
        glGetIntegerv(GL_BLEND_DST, &s.blend_dst);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear_color.data());
        return s;
    }

    bool operator==(const gl_state& o) const {
        return lighting == o.lighting && depth_test == o.depth_test && cull_face == o.cull_face &&
               blend == o.blend && texture_2d == o.texture_2d && blend_src == o.blend_src &&
               blend_dst == o.blend_dst && matrix_mode == o.matrix_mode && projection == o.projection &&
               modelview == o.modelview && clear_color == o.clear_color;
    }
    bool operator!=(const gl_state& o) const { return !(*this == o); }
};

inline bool is_identity(const std::array<GLfloat, 16>& m) {
    for (int i = 0; i < 16; ++i)
        if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    return true;
}

inline std::ostream& operator<<(std::ostream& out, const gl_state& s) {
    return out << "{lighting " << s.lighting << ", depth " << s.depth_test << ", cull " << s.cull_face
               << ", blend " << s.blend << " " << s.blend_src << "/" << s.blend_dst << ", texture " << s.texture_2d
               << ", matrix mode " << s.matrix_mode << ", identity " << is_identity(s.projection) << "/"
               << is_identity(s.modelview) << "}";
}

// Additive blending (GL_ONE, GL_ONE) on; lighting, depth test and culling
// off; texturing as given.
inline ::testing::AssertionResult is_additive(const gl_state& s, bool textured) {
    if (s.blend && s.blend_src == GL_ONE && s.blend_dst == GL_ONE && !s.lighting && !s.depth_test &&
        !s.cull_face && s.texture_2d == textured)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "state " << s;
}

// The opposite of what the overlay and the additive effects leave: lighting,
// depth test, culling and texturing on, alpha blending configured but off,
// non-identity matrices, modelview current.
inline void set_foreign_state() {
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2.0f, 2.0f, 2.0f);
}

}  // namespace test_support
