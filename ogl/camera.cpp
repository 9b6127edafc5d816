// Cameras: projection, target-camera and descent-camera views, dumps.
#include "ogl/camera.h"

#include <GL/gl.h>

#include <cmath>

#include "ogl/record_dump.h"
#include "scene/ogl_log.h"

namespace {

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Scales v to unit length; returns false (v untouched) for a zero vector.
bool normalise(float v[3]) {
    // The !(length > 0) test also turns away a NaN length, not only zero.
    const float length = std::sqrt(dot(v, v));
    if (!(length > 0.0f)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

}  // namespace

ogl_camera::ogl_camera() {
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 × 4 matrix, so this is the identity.
    for (int i = 0; i < 16; ++i) modelview[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void ogl_camera::load_projection() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // sin/cos gives the tangent of the half angle. The default hfov of π/2 gives h = 1, so with
    // near 1 the frustum spans -1 to 1 at the near plane, whatever the window's aspect.
    const float h = static_cast<float>(std::sin(hfov / 2.0) / std::cos(hfov / 2.0));
    const float v = static_cast<float>(std::sin(vfov / 2.0) / std::cos(vfov / 2.0));
    const float n = near_clip;
    glFrustum(-n * h, n * h, -n * v, n * v, n, far_clip);
    glMatrixMode(GL_MODELVIEW);
}

// Column-major: element 4*i + j is row j of column i, so side, up and -forward fill rows 0 to 2.
// The translation column is minus the rotated eye; its third entry is +dot(forward, e) because
// that row is -forward.
void ogl_camera::load_view(const float side[3], const float up[3], const float forward[3], const float e[3]) {
    for (int i = 0; i < 3; ++i) {
        modelview[4 * i + 0] = side[i];
        modelview[4 * i + 1] = up[i];
        modelview[4 * i + 2] = -forward[i];
        modelview[4 * i + 3] = 0.0f;
    }
    modelview[12] = -dot(side, e);
    modelview[13] = -dot(up, e);
    modelview[14] = dot(forward, e);
    modelview[15] = 1.0f;
    glLoadMatrixf(modelview);
}

void apply(ogl_camera* camera, double t) {
    if (camera) camera->apply(t);
}

ogl_camera_target::ogl_camera_target(int up_axis_, float handedness_)
    : eye(&eye_static), target(&target_static), up_axis(up_axis_), handedness(handedness_) {}

ogl_camera_target::~ogl_camera_target() {
    if (eye != &eye_static) delete eye;
    if (target != &target_static) delete target;
}

// Re-attaching the pointer already held returns early, so an owned vector is never deleted while
// still in use. Otherwise the owned vector is freed before the slot moves to v, or to the fixed
// vector when v is null.
void ogl_camera_target::attach(ogl_dvector3f*& slot, ogl_dvector3f_static& fixed, ogl_dvector3f* v) {
    if (v == slot) return;
    if (slot != &fixed) delete slot;
    slot = v ? v : &fixed;
}

void ogl_camera_target::set_eye(float x, float y, float z) {
    // The owned vector is dropped first so that eye points at eye_static before the coordinates
    // are written there.
    attach(eye, eye_static, nullptr);
    eye_static.value[0] = x;
    eye_static.value[1] = y;
    eye_static.value[2] = z;
}

void ogl_camera_target::set_target(float x, float y, float z) {
    attach(target, target_static, nullptr);
    target_static.value[0] = x;
    target_static.value[1] = y;
    target_static.value[2] = z;
}

void ogl_camera_target::set_eye(ogl_dvector3f* v) { attach(eye, eye_static, v); }
void ogl_camera_target::set_target(ogl_dvector3f* v) { attach(target, target_static, v); }

void ogl_camera_target::apply(double t) {
    // Both times are set before any coordinate is read, so eye and target are taken at the same t.
    eye->time = t;
    target->time = t;
    const float e[3] = {eye->x(), eye->y(), eye->z()};
    float f[3] = {target->x() - e[0], target->y() - e[1], target->z() - e[2]};
    if (!normalise(f)) f[0] = 0.0f, f[1] = 0.0f, f[2] = 1.0f;  // eye on the target

    // Side: up x d (GL) or d x up (3DS); along the up axis it is +x.
    float world_up[3] = {0.0f, 0.0f, 0.0f};
    // up_axis indexes world_up directly, so it must be 0 to 2; the shown subclasses pass 1 or 2.
    world_up[up_axis] = 1.0f;
    float s[3];
    // Worked example for the GL variant: up (0,1,0) and f (0,0,-1) give s = (-1,0,0); then u = f ×
    // s = (0,1,0). Side points along -x, which is the mirrored frame noted in the header.
    cross(world_up, f, s);
    for (float& c : s) c *= handedness;
    if (!normalise(s)) s[0] = 1.0f, s[1] = 0.0f, s[2] = 0.0f;
    // Up: f x s (GL) or s x f (3DS), which keeps each variant's handedness.
    float u[3];
    cross(f, s, u);
    for (float& c : u) c *= handedness;
    // f and s are already orthonormal, so this only removes rounding; the result is not checked.
    normalise(u);

    // Turns s and u within their own plane by roll; a roll of 0 gives cr 1 and sr 0 and leaves
    // both unchanged.
    const float cr = static_cast<float>(std::cos(static_cast<double>(roll)));
    const float sr = static_cast<float>(std::sin(static_cast<double>(roll)));
    float rolled_s[3], rolled_u[3];
    for (int i = 0; i < 3; ++i) {
        rolled_s[i] = cr * s[i] + sr * u[i];
        rolled_u[i] = cr * u[i] - sr * s[i];
    }
    // The projection goes first because load_projection leaves GL_MODELVIEW current, which is
    // where load_view's glLoadMatrixf must land.
    load_projection();
    load_view(rolled_s, rolled_u, f, e);
}

void ogl_camera_descent_3DS::apply(double) {
    // A zero axis cannot be normalised and is left as it is.
    normalise(right);
    normalise(up);
    normalise(forward);
    // The three identity axes are passed through rotate_euler and apply_basis with the old frame.
    // The frame is overwritten only after the loop, so all three use the same old axes, and the
    // turn builds up on every apply.
    float turned[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (auto& axis : turned) {
        rotate_euler(axis, turn_x, turn_y, turn_z);
        apply_basis(axis, right, up, forward);
    }
    for (int i = 0; i < 3; ++i) {
        right[i] = turned[0][i];
        up[i] = turned[1][i];
        forward[i] = turned[2][i];
    }
    load_projection();
    load_view(right, up, forward, position);
}

void dump(const ogl_camera* camera, std::ostream& out) {
    using ogl_log::endl;
    // The fields are read only when write_record_head returns true.
    if (!ogl_dump::write_record_head(out, camera, "A camera.")) return;
    // 180/π, used to convert radians to degrees.
    constexpr double degrees = 57.29577951308232;
    out << "  Horizontal FOV: " << camera->hfov << " (deg: " << camera->hfov * degrees << ")" << endl;
    out << "  Vertical FOV: " << camera->vfov << " (deg: " << camera->vfov * degrees << ")" << endl;
    out << "  Near clip-plane: " << camera->near_clip << endl;
    out << "  Far clip-plane: " << camera->far_clip << endl;
}

void dump(ogl_list<ogl_camera*>* cameras, std::ostream& out) {
    ogl_dump::write_name_list(out, cameras, "A camera list.", "  Cameras: ");
}
