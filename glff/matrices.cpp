// Matrices: the modelview and projection stacks and the arithmetic on them.
#include <cstring>

#include "glff/internal.h"

namespace glff {

// Matrices are column-major, so m[0], m[5], m[10] and m[15] form the diagonal.
mat4 identity() {
    mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Returns a times b in column-major order, with element (row, c) at m[c * 4 + row]. Callers
// compute current times new, so the new transform is applied to vertices first.
mat4 multiply(const mat4& a, const mat4& b) {
    mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// Treats in as a column vector. out is written while in is still being read, so the two must be
// distinct arrays.
void transform(const mat4& a, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = a.m[row] * in[0] + a.m[4 + row] * in[1] + a.m[8 + row] * in[2] + a.m[12 + row] * in[3];
}

// Writes the inverse transpose of the upper 3x3 as a column-major 3x3. For a uniform scale of 2,
// det is 8 and c00 is 4, giving 0.5 on the diagonal. A singular matrix gives all zeros.
void normal_matrix(const mat4& a, float out[9]) {
    const float* m = a.m;
    const float c00 = m[5] * m[10] - m[9] * m[6], c01 = m[9] * m[2] - m[1] * m[10], c02 = m[1] * m[6] - m[5] * m[2];
    const float c10 = m[8] * m[6] - m[4] * m[10], c11 = m[0] * m[10] - m[8] * m[2], c12 = m[4] * m[2] - m[0] * m[6];
    const float c20 = m[4] * m[9] - m[8] * m[5], c21 = m[8] * m[1] - m[0] * m[9], c22 = m[0] * m[5] - m[4] * m[1];
    // The determinant is expanded along row 0, which is m[0], m[4] and m[8] in column-major order.
    const float det = m[0] * c00 + m[4] * c01 + m[8] * c02;
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // inverse = adj / det with adj(r, c) = cofactor(c, r); its transpose is cofactor / det.
    const float t[9] = {c00, c10, c20, c01, c11, c21, c02, c12, c22};
    for (int i = 0; i < 9; ++i) out[i] = t[i] * inv;
}

namespace {
std::vector<mat4>& current_stack() { return g.transform.matrix_mode == E::PROJECTION ? g.projection : g.modelview; }
// glffPopMatrix never removes the last matrix, so back() has a top to return.
mat4& current_matrix() { return current_stack().back(); }
}  // namespace

}  // namespace glff

using namespace glff;

extern "C" {

void glffMatrixMode(GLenum mode) {
    // Any other mode is reported and leaves the current mode unchanged.
    if (mode == E::MODELVIEW || mode == E::PROJECTION) g.transform.matrix_mode = mode;
    else unsupported("matrix mode", mode);
}
void glffLoadIdentity(void) { current_matrix() = identity(); }
// Takes 16 floats in column-major order and replaces the top of the current stack.
void glffLoadMatrixf(const GLfloat* m) { std::memcpy(current_matrix().m, m, sizeof(mat4::m)); }
void glffFrustum(double l, double r, double b, double t, double n, double f) {
    // Both planes must be in front of the eye and no range may be empty. On failure the matrix is
    // left unchanged.
    if (n <= 0.0 || f <= 0.0 || l == r || b == t || n == f) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    mat4 m{};
    m.m[0] = static_cast<float>(2.0 * n / (r - l));
    m.m[5] = static_cast<float>(2.0 * n / (t - b));
    m.m[8] = static_cast<float>((r + l) / (r - l));
    m.m[9] = static_cast<float>((t + b) / (t - b));
    // With n 1 and f 3, m[10] is -2 and m[14] is -3. The eye point z -1 then gives clip z -1 and w
    // 1, so the near plane maps to -1.
    m.m[10] = static_cast<float>(-(f + n) / (f - n));
    m.m[11] = -1.0f;
    m.m[14] = static_cast<float>(-2.0 * f * n / (f - n));
    current_matrix() = multiply(current_matrix(), m);
}
void glffPushMatrix(void) {
    std::vector<mat4>& s = current_stack();
    // Pushing past 2 projection matrices or 32 modelview matrices raises STACK_OVERFLOW.
    const size_t depth = g.transform.matrix_mode == E::PROJECTION ? 2 : 32;  // OpenGL's minimum stack depths
    if (s.size() >= depth) {
        set_error(E::STACK_OVERFLOW);
        return;
    }
    // The top is duplicated, so later changes affect only the copy and the pop restores the matrix
    // below.
    s.push_back(s.back());
}
void glffPopMatrix(void) {
    std::vector<mat4>& s = current_stack();
    if (s.size() <= 1) {
        set_error(E::STACK_UNDERFLOW);
        return;
    }
    s.pop_back();
}
void glffOrtho(double l, double r, double b, double t, double n, double f) {
    // Unlike glffFrustum, the near and far values may be zero or negative; only empty ranges are
    // rejected.
    if (l == r || b == t || n == f) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    mat4 m = identity();
    m.m[0] = static_cast<float>(2.0 / (r - l));
    m.m[5] = static_cast<float>(2.0 / (t - b));
    m.m[10] = static_cast<float>(-2.0 / (f - n));
    m.m[12] = static_cast<float>(-(r + l) / (r - l));
    m.m[13] = static_cast<float>(-(t + b) / (t - b));
    m.m[14] = static_cast<float>(-(f + n) / (f - n));
    current_matrix() = multiply(current_matrix(), m);
}

}  // extern "C"
