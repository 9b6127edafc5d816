// Cameras: eye-and-target cameras (world up +y or +z) and the free-flying
// descent camera; each loads the projection and view matrices for a frame.
#pragma once
#include <ostream>

#include "ogl/vector.h"
#include "scene/ogl_list.h"
#include "scene/ogl_string.h"

class ogl_camera : public ogl_entity {
public:
    float hfov = 1.5707964f;  // radians; independent of the window's aspect
    float vfov = 1.5707964f;
    float near_clip = 1.0f;
    float far_clip = 2000.0f;
    // The last view matrix loaded, column-major (identity before the first
    // apply). Rows 0 and 1 are the camera's side and up directions.
    float modelview[16];

    ogl_camera();
    virtual ~ogl_camera() = default;
    ogl_camera(const ogl_camera&) = delete;
    ogl_camera& operator=(const ogl_camera&) = delete;

    // Loads projection and view for time t; leaves the matrix mode at
    // GL_MODELVIEW with the view loaded.
    virtual void apply(double t) = 0;

protected:
    // glFrustum from the fields of view and clip planes; ends in GL_MODELVIEW.
    void load_projection() const;
    // Stores and loads the view with rows side, up, -forward and the eye at e.
    void load_view(const float side[3], const float up[3], const float forward[3], const float e[3]);
};

// Eye-and-target camera. `eye` and `target` point at the embedded static
// vectors or at animated vectors the camera owns.
//
// Degenerate views: with eye == target the view direction is taken as
// (0, 0, 1); with the view direction along the world up axis the side vector
// is (1, 0, 0) and up completes the frame with the variant's handedness. No
// other view is affected.
class ogl_camera_target : public ogl_camera {
public:
    ogl_dvector3f* eye;
    ogl_dvector3f* target;
    float roll = 0.0f;  // radians about the view direction
    ogl_dvector3f_static eye_static{0.0f, 0.0f, 0.0f};
    ogl_dvector3f_static target_static{0.0f, 0.0f, 1.0f};

    ~ogl_camera_target() override;

    // A fixed point: drops an owned vector and stores the point in the static one.
    void set_eye(float x, float y, float z);
    void set_target(float x, float y, float z);
    // Takes ownership of v, dropping an owned vector held before; null goes
    // back to the static vector.
    void set_eye(ogl_dvector3f* v);
    void set_target(ogl_dvector3f* v);

    void apply(double t) override;

protected:
    // up_axis: 1 for +y, 2 for +z; handedness +1: side = up x d, -1: side = d x up.
    ogl_camera_target(int up_axis, float handedness);

private:
    void attach(ogl_dvector3f*& slot, ogl_dvector3f_static& fixed, ogl_dvector3f* v);
    int up_axis;
    float handedness;
};

// World up +y; the view matrix has determinant -1 (mirrored left to right).
class ogl_camera_target_GL : public ogl_camera_target {
public:
    ogl_camera_target_GL() : ogl_camera_target(1, 1.0f) {}
};

// World up +z (3D Studio's convention); the view matrix has determinant +1.
class ogl_camera_target_3DS : public ogl_camera_target {
public:
    ogl_camera_target_3DS() : ogl_camera_target(2, -1.0f) {}
};

// Free-flying camera with its own frame, turned by the three angles on every
// apply (they act as a turn per frame); ignores t.
class ogl_camera_descent_3DS : public ogl_camera {
public:
    float position[3] = {0.0f, 0.0f, 0.0f};
    float right[3] = {0.0f, 1.0f, 0.0f};
    float up[3] = {1.0f, 0.0f, 0.0f};
    float forward[3] = {0.0f, 0.0f, 1.0f};
    float turn_y = 0.0f;
    float turn_x = 0.0f;
    float turn_z = 0.0f;

    void apply(double t) override;
};

// Applies camera at time t; a null camera does nothing.
void apply(ogl_camera* camera, double t);

// Diagnostic dumps; null writes "A null object.". The list dump moves the cursor.
void dump(const ogl_camera* camera, std::ostream& out);
void dump(ogl_list<ogl_camera*>* cameras, std::ostream& out);
