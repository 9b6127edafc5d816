// Animated vectors (fixed and sampled paths) and the frame-turning functions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ogl/vector.h"

namespace {

TEST(DVector3f, StaticIgnoresTime) {
    ogl_dvector3f_static v(1, 2, 3);
    const ogl_dvector3f& base = v;
    for (double t : {0.0, 0.5, -7.0, 1e9}) {
        v.time = t;
        EXPECT_EQ(base.x(), 1);
        EXPECT_EQ(base.y(), 2);
        EXPECT_EQ(base.z(), 3);
        EXPECT_EQ(base.x(t), 1);
        EXPECT_EQ(base.y(t), 2);
        EXPECT_EQ(base.z(t), 3);
    }
}

float (*table(std::initializer_list<std::initializer_list<float>> rows))[3] {
    float(*t)[3] = new float[rows.size()][3];
    int i = 0;
    for (auto& r : rows) {
        int c = 0;
        for (float v : r) t[i][c++] = v;
        ++i;
    }
    return t;
}

struct framed_case {
    double t;
    float x, y;
};

TEST(DVector3f, LinearFramedEvaluation) {
    // Three samples: a = 3t selects the pair, the fraction interpolates.
    ogl_dvector3f_linear_framed v(table({{0, 100, 7}, {10, 50, 7}, {20, 0, 7}}), 3);
    const framed_case cases[] = {
        {0.0, 0, 100},       // first sample
        {0.5, 15, 25},       // a = 1.5
        {1.0 / 3, 10, 50},   // a = 1
        {0.25, 7.5, 62.5},   // a = 0.75
        {0.999, 20, 0},      // i + 1 past the table: last sample
        {5.0, 20, 0},        // far past the end
        {-0.1, -3, 115},     // a = -0.3 truncates to 0, f = -0.3
        {-1.0, 0, 100},      // i < 0: first sample
        {-1e12, 0, 100},
        {1e12, 20, 0},
    };
    for (const framed_case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(v.x(c.t), c.x, 1e-4);
        EXPECT_NEAR(v.y(c.t), c.y, 1e-4);
        EXPECT_FLOAT_EQ(v.z(c.t), 7);
        v.time = c.t;
        EXPECT_EQ(v.x(), v.x(c.t));
        EXPECT_EQ(v.y(), v.y(c.t));
        EXPECT_EQ(v.z(), v.z(c.t));
    }
    EXPECT_EQ(v.x(std::nan("")), 0);
}

TEST(DVector3f, DegenerateTables) {
    ogl_dvector3f_linear_framed one(table({{4, 5, 6}}), 1);
    for (double t : {0.0, 0.5, 0.99, -0.5})
        EXPECT_EQ(one.y(t), 5) << t;
    ogl_dvector3f_linear_framed none(nullptr, 0);
    EXPECT_EQ(none.x(0.5), 0);
}

// Owned tables are released through the base pointer (checked by the sanitizer build).
TEST(DVector3f, DeletedThroughBase) {
    std::unique_ptr<ogl_dvector3f> v(new ogl_dvector3f_linear_framed(table({{1, 1, 1}, {2, 2, 2}}), 2));
    v->time = 0.25;
    EXPECT_FLOAT_EQ(v->x(), 1.5f);
}

struct rotation_case {
    float in[3];
    float ax, ay, az;
    float out[3];
};

TEST(VectorMaths, RotateEuler) {
    const float h = static_cast<float>(M_PI / 2);
    const rotation_case cases[] = {
        {{0, 1, 0}, h, 0, 0, {0, 0, -1}},
        {{0, 0, 1}, h, 0, 0, {0, 1, 0}},
        {{1, 0, 0}, 0, 0, h, {0, -1, 0}},
        {{0, 1, 0}, 0, 0, h, {1, 0, 0}},
        {{1, 0, 0}, 0, h, 0, {0, 0, 1}},
        {{0, 0, 1}, 0, h, 0, {-1, 0, 0}},
        // x first, then y, then z: (0,1,0) -> (0,0,-1) -> (1,0,0) -> (0,-1,0)
        {{0, 1, 0}, h, h, h, {0, -1, 0}},
        {{1, 2, 3}, 0, 0, 0, {1, 2, 3}},
    };
    for (const rotation_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2] << " by " << c.ax << ","
                                        << c.ay << "," << c.az);
        float v[3] = {c.in[0], c.in[1], c.in[2]};
        rotate_euler(v, c.ax, c.ay, c.az);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.out[k], 1e-6);
    }
}

TEST(VectorMaths, ApplyBasis) {
    const float P[3] = {1, 0, 0}, Q[3] = {0, 1, 0}, R[3] = {0, 0, 1};
    float v[3] = {1, 2, 3};
    apply_basis(v, P, Q, R);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);

    // A turned frame: P = y axis, Q = -x axis, R = z axis scaled by 2.
    const float P2[3] = {0, 1, 0}, Q2[3] = {-1, 0, 0}, R2[3] = {0, 0, 2};
    float w[3] = {1, 2, 3};
    apply_basis(w, P2, Q2, R2);
    EXPECT_EQ(w[0], -2);
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(w[2], 6);
}

}  // namespace
