// Cameras: the projection and view matrices they load into OpenGL (read back),
// degenerate views, owned animated vectors, the descent camera's turning
// frame, and the dumps.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "ogl/camera.h"
#include "support/gl_context.h"

namespace {

constexpr double pi = 3.14159265358979323846;
using vec3 = std::array<double, 3>;
using mat16 = std::array<float, 16>;

// Reads a current GL matrix as sixteen floats in OpenGL's column-major order, so entry 4 * column
// + row.
mat16 read_matrix(GLenum which) {
    mat16 m;
    glGetFloatv(which, m.data());
    return m;
}

// Row i (0..2) of the upper 3 x 3 of a column-major matrix.
vec3 row(const mat16& m, int i) { return {m[i], m[4 + i], m[8 + i]}; }
// The translation sits in the fourth column, entries 12 to 14.
vec3 translation(const mat16& m) { return {m[12], m[13], m[14]}; }

// Determinant of the upper 3 x 3, expanded along row 0. A pure rotation gives +1 and a frame with
// one mirrored axis gives -1. The GL_UP_Y cases below expect -1; the DS_UP_Z and descent cases
// expect +1.
double det3(const mat16& m) {
    const vec3 a = row(m, 0), b = row(m, 1), c = row(m, 2);
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Compares each component with EXPECT_NEAR. The default 1e-5 suits unit rows, and callers widen it
// where eye coordinates scale the float error.
void expect_vec(const vec3& got, const vec3& want, const std::string& what, double tolerance = 1e-5) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

// The whole last row and the right column of a view matrix are fixed.
void expect_view_shape(const mat16& m) {
    // The matrix is column-major, so indices 3, 7 and 11 are the bottom row's first three entries
    // and 15 is its last. A rotation plus a translation leaves them at 0, 0, 0 and 1.
    EXPECT_FLOAT_EQ(m[3], 0.0f);
    EXPECT_FLOAT_EQ(m[7], 0.0f);
    EXPECT_FLOAT_EQ(m[11], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

// Chooses the camera class in make_camera; the integer value also appears in the SCOPED_TRACE
// labels.
enum kind { GL_UP_Y, DS_UP_Z, DESCENT };

// Any kind other than the two target ones yields a descent camera. The returned pointer owns the
// camera.
std::unique_ptr<ogl_camera> make_camera(kind k) {
    switch (k) {
        case GL_UP_Y: return std::make_unique<ogl_camera_target_GL>();
        case DS_UP_Z: return std::make_unique<ogl_camera_target_3DS>();
        default: return std::make_unique<ogl_camera_descent_3DS>();
    }
}

class CameraGL : public test_support::GLTest {};

// ---- projection ------------------------------------------------------------

TEST_F(CameraGL, EveryKindLoadsTheFrustumOfItsFieldsOfView) {
    // The expected half extents are near * tan(fov / 2). For pi / 3 that is tan(pi / 6) = 0.57735,
    // and for pi / 4 it is tan(pi / 8) = 0.41421. With near 2 both double, to 1.15470 and 0.82843.
    // The default of about pi / 2 gives 1 at near 1.
    struct projection_case {
        float hfov, vfov, near_clip, far_clip;
        double half_width, half_height;  // of the frustum at the near plane
    };
    const projection_case cases[] = {
        {1.5707964f, 1.5707964f, 1.0f, 2000.0f, 1.0, 1.0},  // the defaults
        {static_cast<float>(pi / 3), static_cast<float>(pi / 4), 1.0f, 2000.0f, 0.57735, 0.41421},
        {static_cast<float>(pi / 3), static_cast<float>(pi / 4), 2.0f, 100.0f, 1.15470, 0.82843},
    };
    // Every kind runs every case on a new camera, so no field set by an earlier case carries over.
    for (kind k : {GL_UP_Y, DS_UP_Z, DESCENT}) {
        for (const auto& c : cases) {
            auto camera = make_camera(k);
            camera->hfov = c.hfov;
            camera->vfov = c.vfov;
            camera->near_clip = c.near_clip;
            camera->far_clip = c.far_clip;
            // Another matrix mode is selected first so the mode check below shows that apply
            // itself leaves GL_MODELVIEW current.
            glMatrixMode(GL_TEXTURE);
            camera->apply(0.0);
            SCOPED_TRACE("kind " + std::to_string(k) + " near " + std::to_string(c.near_clip));
            GLint mode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            EXPECT_EQ(mode, GL_MODELVIEW);
            const mat16 p = read_matrix(GL_PROJECTION_MATRIX);
            const double n = c.near_clip, f = c.far_clip;
            // For a symmetric frustum p[0] = 2n / (r - l) = n / half_width, so n / p[0] recovers
            // the half width; p[5] does the same for the height.
            EXPECT_NEAR(n / p[0], c.half_width, 1e-4);
            EXPECT_NEAR(n / p[5], c.half_height, 1e-4);
            // These are the depth terms of a perspective frustum. With near 1 and far 2000, p[10]
            // = -2001 / 1999 and p[14] = -4000 / 1999.
            EXPECT_NEAR(p[10], -(f + n) / (f - n), 1e-5);
            EXPECT_NEAR(p[14], -2 * f * n / (f - n), 1e-3);
            EXPECT_FLOAT_EQ(p[11], -1.0f);
            // Every other entry is zero. That means no off-centre terms in p[8] and p[9] and no
            // translation in p[12] and p[13], which holds only for a centred frustum.
            for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_FLOAT_EQ(p[i], 0.0f) << "entry " << i;
        }
    }
}

// ---- target cameras --------------------------------------------------------

struct view_case {
    // One expected view: the three rows of the upper 3 x 3, the translation column and the
    // determinant of that 3 x 3.
    const char* what;
    kind k;
    vec3 eye, target;
    float roll;
    vec3 side, up, back;  // rows 0, 1, 2
    vec3 translate;
    double det;
};

// Builds a camera of kind k from eye, target and roll, applies it and returns GL's modelview
// matrix. The static_cast presumes one of the two target kinds, which is all the callers pass.
mat16 apply_target(kind k, const vec3& eye, const vec3& target, float roll) {
    auto camera = make_camera(k);
    auto* t = static_cast<ogl_camera_target*>(camera.get());
    t->set_eye(static_cast<float>(eye[0]), static_cast<float>(eye[1]), static_cast<float>(eye[2]));
    t->set_target(static_cast<float>(target[0]), static_cast<float>(target[1]), static_cast<float>(target[2]));
    t->roll = roll;
    t->apply(0.25);
    const mat16 m = read_matrix(GL_MODELVIEW_MATRIX);
    // The camera keeps its own copy in modelview, and it must match what it loaded into GL entry
    // by entry.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(t->modelview[i], m[i]) << "stored matrix entry " << i;
    return m;
}

void check_view(const view_case& c) {
    SCOPED_TRACE(c.what);
    const mat16 m = apply_target(c.k, c.eye, c.target, c.roll);
    expect_view_shape(m);
    expect_vec(row(m, 0), c.side, "side row");
    expect_vec(row(m, 1), c.up, "up row");
    expect_vec(row(m, 2), c.back, "third row");
    expect_vec(translation(m), c.translate, "translation");
    EXPECT_NEAR(det3(m), c.det, 1e-5);
}

TEST_F(CameraGL, TargetCamerasLoadTheViewOfEyeTargetAndRoll) {
    const float quarter = static_cast<float>(pi / 2);
    // In GL default the rows are x, y and -z: one mirrored axis, so the determinant is -1. In 3DS
    // moved eye the rows are (1,0,0), (0,0,1) and (0,-1,0), and the translation is minus each row
    // dotted with the eye (1,2,3). That gives -1, -3 and -(-2) = 2.
    const view_case cases[] = {
        {"GL default", GL_UP_Y, {0, 0, 0}, {0, 0, 1}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0}, -1},
        {"GL along +x", GL_UP_Y, {0, 0, 0}, {10, 0, 0}, 0, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, -1},
        {"GL rolled a quarter", GL_UP_Y, {0, 0, 0}, {0, 0, 1}, quarter, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 0}, -1},
        {"3DS along +y", DS_UP_Z, {0, 0, 0}, {0, 10, 0}, 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}, 1},
        {"3DS rolled a quarter", DS_UP_Z, {0, 0, 0}, {0, 10, 0}, quarter, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0}, 1},
        {"3DS moved eye", DS_UP_Z, {1, 2, 3}, {1, 12, 3}, 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, -3, 2}, 1},
    };
    for (const auto& c : cases) check_view(c);
}

// The view rows written out component by component, as the two variants
// define them, for comparison with the camera's own computation.
void reference_view(kind k, const vec3& eye, const vec3& target, double roll, vec3& s, vec3& u, vec3& f) {
    // d is the unnormalised viewing direction from eye to target.
    const vec3 d = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    f = {d[0] / len, d[1] / len, d[2] / len};
    if (k == GL_UP_Y) {
        // The side axis for the y-up variant is the horizontal part of d turned a quarter, (dz, 0,
        // -dx) / h. h is zero when looking straight along y, so the nearly vertical cases stay
        // slightly off that axis.
        const double h = std::sqrt(d[0] * d[0] + d[2] * d[2]);
        s = {d[2] / h, 0, -d[0] / h};
        // This is the up row before normalising: the part of world y perpendicular to d, scaled by
        // |d|^2. The scale drops out when it is normalised below.
        u = {-d[0] * d[1], d[0] * d[0] + d[2] * d[2], -d[2] * d[1]};
    } else {
        // The z-up variant does the same in the x-y plane: the side is (dy, -dx, 0) / h and up is
        // the part of world z perpendicular to d.
        const double h = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        s = {d[1] / h, -d[0] / h, 0};
        u = {-d[0] * d[2], -d[1] * d[2], d[0] * d[0] + d[1] * d[1]};
    }
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= ul;
    // Both rolled rows are built from the pre-roll pair. Updating s in place first would feed the
    // rolled side into the up formula.
    const vec3 s0 = s, u0 = u;
    for (int i = 0; i < 3; ++i) {
        // Roll turns side towards up. At pi / 2 the side becomes the old up and the up becomes
        // minus the old side, as in the quarter-roll cases earlier.
        s[i] = std::cos(roll) * s0[i] + std::sin(roll) * u0[i];
        u[i] = std::cos(roll) * u0[i] - std::sin(roll) * s0[i];
    }
}

TEST_F(CameraGL, ObliqueAndNearlyVerticalViewsMatchTheComponentFormulas) {
    struct oblique_case {
        kind k;
        vec3 eye, target;
        float roll;
        double det;
    };
    // Two general directions, each run for both variants with a non-zero roll. The determinant
    // stays -1 for GL_UP_Y and +1 for DS_UP_Z whatever the roll.
    const oblique_case cases[] = {
        {GL_UP_Y, {1, -2, 0.5}, {4, 2, 5.5}, 0.3f, -1},
        {DS_UP_Z, {1, -2, 0.5}, {4, 2, 5.5}, 0.3f, 1},
        {GL_UP_Y, {-3, 7, 2}, {5, -1, -4}, -1.2f, -1},
        {DS_UP_Z, {-3, 7, 2}, {5, -1, -4}, -1.2f, 1},
        // Close to the up axis but not on it: the degenerate-view guard stays out.
        {DS_UP_Z, {0, 0, 0}, {0, 1e-3, 1}, 0.0f, 1},
        {GL_UP_Y, {0, 0, 0}, {-1e-3, -1, 0}, 0.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.k) + " target " + std::to_string(c.target[0]));
        vec3 s, u, f;
        reference_view(c.k, c.eye, c.target, c.roll, s, u, f);
        const mat16 m = apply_target(c.k, c.eye, c.target, c.roll);
        expect_vec(row(m, 0), s, "side row");
        expect_vec(row(m, 1), u, "up row");
        // The third row is minus the forward direction f.
        expect_vec(row(m, 2), {-f[0], -f[1], -f[2]}, "third row");
        auto dot = [&](const vec3& a) { return a[0] * c.eye[0] + a[1] * c.eye[1] + a[2] * c.eye[2]; };
        // The translation is minus the rotation applied to the eye: -(s . eye), -(u . eye) and
        // -(-f . eye) = f . eye. The looser 1e-4 allows for eye components up to 7 multiplying the
        // rounding in the rows.
        expect_vec(translation(m), {-dot(s), -dot(u), dot(f)}, "translation", 1e-4);
        EXPECT_NEAR(det3(m), c.det, 1e-5);
    }
}

TEST_F(CameraGL, DegenerateViewsGetAFixedSideAxisAndKeepTheirHandedness) {
    // When the direction has no horizontal part, the side row is fixed at (1, 0, 0) and up is
    // chosen so the determinant keeps its variant's sign. The 3DS default gives rows (1,0,0),
    // (0,-1,0) and (0,0,-1), determinant +1. An eye on its target gets its variant's default rows.
    // So the 3DS eye (2,2,2) translates to (-2, 2, 2).
    const view_case cases[] = {
        // The 3D Studio camera's own default looks straight along +z.
        {"3DS default", DS_UP_Z, {0, 0, 0}, {0, 0, 1}, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}, 1},
        {"3DS straight down", DS_UP_Z, {0, 0, 10}, {0, 0, 0}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -10}, 1},
        {"3DS eye on target", DS_UP_Z, {2, 2, 2}, {2, 2, 2}, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {-2, 2, 2}, 1},
        {"GL straight up", GL_UP_Y, {0, 0, 0}, {0, 5, 0}, 0, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 0}, -1},
        {"GL eye on target", GL_UP_Y, {2, 2, 2}, {2, 2, 2}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-2, -2, 2}, -1},
        {"GL straight up, rolled", GL_UP_Y, {0, 0, 0}, {0, 5, 0}, static_cast<float>(pi / 2),
         {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0}, -1},
    };
    for (const auto& c : cases) check_view(c);
}

TEST_F(CameraGL, AnimatedEyeIsReadAtTheTimeGivenToApply) {
    // Three eye samples, 10 apart along x.
    float (*samples)[3] = new float[3][3]{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    auto* path = new ogl_dvector3f_linear_framed(samples, 3);
    ogl_camera_target_3DS camera;
    camera.set_eye(path);
    camera.set_target(15, 10, 0);
    camera.apply(0.5);  // a = 1.5: the eye is at (15, 0, 0)
    // apply sets the evaluation time on the animated eye and also on the target, although here the
    // target is a fixed point.
    EXPECT_DOUBLE_EQ(path->time, 0.5);
    EXPECT_DOUBLE_EQ(camera.target->time, 0.5);
    const mat16 m = read_matrix(GL_MODELVIEW_MATRIX);
    // The eye at (15, 0, 0) looks at (15, 10, 0), along +y, so the third row is (0, -1, 0). Only
    // the side row (1, 0, 0) picks up the eye, giving translation -15.
    expect_vec(row(m, 2), {0, -1, 0}, "third row");
    expect_vec(translation(m), {-15, 0, 0}, "translation");
}

// A vector that counts its destruction.
struct counted_vector : ogl_dvector3f_static {
    int* deaths;
    explicit counted_vector(int* d) : ogl_dvector3f_static(1, 2, 3), deaths(d) {}
    ~counted_vector() override { ++*deaths; }
};

TEST(CameraVectors, TheCameraOwnsAttachedVectorsUntilReplacedOrDestroyed) {
    int eye_deaths = 0, second_deaths = 0, target_deaths = 0;
    {
        ogl_camera_target_GL camera;
        // A fresh camera points eye and target at its embedded static vectors; the default target
        // has z = 1.
        EXPECT_EQ(camera.eye, &camera.eye_static);
        EXPECT_EQ(camera.target, &camera.target_static);
        EXPECT_FLOAT_EQ(camera.target->z(), 1.0f);

        auto* first = new counted_vector(&eye_deaths);
        camera.set_eye(first);
        // Deleting it here would leave the camera holding a dangling eye.
        camera.set_eye(first);  // the same vector again: kept
        EXPECT_EQ(eye_deaths, 0);
        EXPECT_EQ(camera.eye, first);
        // Replacing an attached vector deletes the old one.
        camera.set_eye(new counted_vector(&second_deaths));
        EXPECT_EQ(eye_deaths, 1);
        // Setting coordinates deletes the attached vector and switches back to eye_static, which
        // takes the new values.
        camera.set_eye(4, 5, 6);
        EXPECT_EQ(second_deaths, 1);
        EXPECT_EQ(camera.eye, &camera.eye_static);
        EXPECT_FLOAT_EQ(camera.eye->y(), 5.0f);
        camera.set_target(new counted_vector(&target_deaths));
        camera.set_eye(nullptr);  // back to the fixed point, which is untouched
        EXPECT_EQ(camera.eye, &camera.eye_static);
        EXPECT_FLOAT_EQ(camera.eye->x(), 4.0f);
    }
    // Leaving the block destroys the camera, which deletes the target still attached. The two eye
    // vectors were each deleted once, earlier.
    EXPECT_EQ(target_deaths, 1) << "the destructor releases the owned target";
    EXPECT_EQ(eye_deaths, 1);
    EXPECT_EQ(second_deaths, 1);
}

// ---- descent camera --------------------------------------------------------

TEST_F(CameraGL, DescentCameraRenormalisesItsFrameWithoutTurning) {
    // A new descent camera's frame is right (0, 1, 0), up (1, 0, 0) and forward (0, 0, 1); the
    // view's third row is minus forward. Applied at time 123, the view is still that frame.
    ogl_camera_descent_3DS camera;
    camera.apply(123.0);
    mat16 m = read_matrix(GL_MODELVIEW_MATRIX);
    expect_vec(row(m, 0), {0, 1, 0}, "right");
    expect_vec(row(m, 1), {1, 0, 0}, "up");
    expect_vec(row(m, 2), {0, 0, -1}, "minus forward");
    EXPECT_NEAR(det3(m), 1.0, 1e-6);

    // Stretched axes come back as unit vectors in the same directions. (0, 2, 0), (3, 0, 0) and
    // (0, 0, 0.5) all renormalise to the starting frame, unturned.
    camera.right[1] = 2;
    camera.up[0] = 3;
    camera.forward[2] = 0.5f;
    camera.position[0] = 1, camera.position[1] = 2, camera.position[2] = 3;
    camera.apply(0.0);
    expect_vec({camera.right[0], camera.right[1], camera.right[2]}, {0, 1, 0}, "right field");
    expect_vec({camera.up[0], camera.up[1], camera.up[2]}, {1, 0, 0}, "up field");
    expect_vec({camera.forward[0], camera.forward[1], camera.forward[2]}, {0, 0, 1}, "forward field");
    m = read_matrix(GL_MODELVIEW_MATRIX);
    expect_view_shape(m);
    // With position (1, 2, 3): -(right . p) = -2, -(up . p) = -1 and -(-forward . p) = 3.
    expect_vec(translation(m), {-2, -1, 3}, "translation");
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera.modelview[i], m[i]);
}

TEST_F(CameraGL, DescentCameraTurnsByItsAnglesOnEveryApply) {
    struct turn_case {
        float turn_x, turn_z;
        vec3 right, up, forward;  // after ten applies
    };
    // Ten applies of 0.01 rad add up to 0.1 rad, whose cosine and sine give the expected axes.
    const double c = std::cos(0.1), s = std::sin(0.1);
    const turn_case cases[] = {
        // About the third axis: right and up turn in their plane.
        {0.0f, 0.01f, {-s, c, 0}, {c, s, 0}, {0, 0, 1}},
        // About the first axis: up and forward turn, right stays.
        {0.01f, 0.0f, {0, 1, 0}, {c, 0, -s}, {s, 0, c}},
    };
    for (const auto& tc : cases) {
        ogl_camera_descent_3DS camera;
        camera.turn_x = tc.turn_x;
        camera.turn_z = tc.turn_z;
        // Each apply adds one more turn; the time argument stays 0.
        for (int i = 0; i < 10; ++i) camera.apply(0.0);
        SCOPED_TRACE("turn_x " + std::to_string(tc.turn_x) + " turn_z " + std::to_string(tc.turn_z));
        const mat16 m = read_matrix(GL_MODELVIEW_MATRIX);
        expect_vec(row(m, 0), tc.right, "right");
        expect_vec(row(m, 1), tc.up, "up");
        expect_vec(row(m, 2), {-tc.forward[0], -tc.forward[1], -tc.forward[2]}, "minus forward");
    }
}

TEST_F(CameraGL, ApplyingANullCameraLeavesTheMatricesAlone) {
    // Both stacks get a non-identity matrix, so any load by apply would show.
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glScalef(2, 2, 2);
    const mat16 p = read_matrix(GL_PROJECTION_MATRIX), m = read_matrix(GL_MODELVIEW_MATRIX);
    // The free apply returns on a null camera without touching either matrix.
    apply(static_cast<ogl_camera*>(nullptr), 0.5);
    EXPECT_EQ(read_matrix(GL_PROJECTION_MATRIX), p);
    EXPECT_EQ(read_matrix(GL_MODELVIEW_MATRIX), m);

    ogl_camera_target_GL camera;
    apply(&camera, 0.5);  // a real one goes through
    // A real camera loads its frustum over the translated projection.
    EXPECT_NE(read_matrix(GL_PROJECTION_MATRIX), p);
}

// ---- dumps -----------------------------------------------------------------

TEST(CameraDump, WritesFieldsOfViewInRadiansAndDegrees) {
    std::ostringstream fresh;
    ogl_camera_target_3DS camera;
    // An unset name and description print as (null) in quotes. Each field of view is printed in
    // radians, then degrees: 1.5708 rad is 90.
    dump(&camera, fresh);
    EXPECT_EQ(fresh.str(),
              "A camera.\n"
              "  Name: \"(null)\"\n"
              "  Description: \"(null)\"\n"
              "  Horizontal FOV: 1.5708 (deg: 90)\n"
              "  Vertical FOV: 1.5708 (deg: 90)\n"
              "  Near clip-plane: 1\n"
              "  Far clip-plane: 2000\n");

    std::ostringstream set;
    camera.set_name("Camera01");
    // An empty description prints as two quotes with nothing between, unlike the unset form.
    camera.set_description("");
    camera.hfov = 0.5f;
    camera.vfov = static_cast<float>(pi / 3);
    // Very small and very large clip planes make the stream's default formatting switch to
    // exponent form, 1e-05 and 1.5e+06. Also, 0.5 rad prints as 28.6479 degrees.
    camera.near_clip = 1e-5f;
    camera.far_clip = 1.5e6f;
    dump(&camera, set);
    EXPECT_EQ(set.str(),
              "A camera.\n"
              "  Name: \"Camera01\"\n"
              "  Description: \"\"\n"
              "  Horizontal FOV: 0.5 (deg: 28.6479)\n"
              "  Vertical FOV: 1.0472 (deg: 60)\n"
              "  Near clip-plane: 1e-05\n"
              "  Far clip-plane: 1.5e+06\n");
}

TEST(CameraDump, ListAndNullForms) {
    ogl_camera_target_GL a;
    ogl_camera_descent_3DS b;
    a.set_name("Camera01");
    b.set_name("Descent");
    ogl_list<ogl_camera*> cameras;
    cameras.append(&a);
    cameras.append(&b);
    std::ostringstream out;
    // The list form prints each camera's name followed by a comma and space, the last one
    // included. A null camera and a null list then print the same single line.
    dump(&cameras, out);
    dump(static_cast<const ogl_camera*>(nullptr), out);
    dump(static_cast<ogl_list<ogl_camera*>*>(nullptr), out);
    EXPECT_EQ(out.str(),
              "A camera list.\n"
              "  Cameras: \"Camera01\", \"Descent\", \n"
              "A null object.\n"
              "A null object.\n");
}

}  // namespace
