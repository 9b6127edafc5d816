// Animated 3-component vectors read at a time (fixed points and sampled
// paths), and the two small vector functions that turn frames.
#pragma once

// A point whose components are asked for at a time. Callers may set `time`
// once and then read x(), y(), z() without passing it again (cameras do).
// Deleting through this base releases whatever the concrete vector owns.
class ogl_dvector3f {
public:
    double time = 0.0;

    virtual ~ogl_dvector3f() = default;
    virtual float x() const = 0;
    virtual float y() const = 0;
    virtual float z() const = 0;
    virtual float x(double t) const = 0;
    virtual float y(double t) const = 0;
    virtual float z(double t) const = 0;
};

// A fixed point: every accessor returns the stored value and ignores time.
class ogl_dvector3f_static : public ogl_dvector3f {
public:
    float value[3];

    ogl_dvector3f_static(float vx = 0.0f, float vy = 0.0f, float vz = 0.0f) : value{vx, vy, vz} {}

    float x() const override { return value[0]; }
    float y() const override { return value[1]; }
    float z() const override { return value[2]; }
    float x(double) const override { return value[0]; }
    float y(double) const override { return value[1]; }
    float z(double) const override { return value[2]; }
};

// A path sampled at equal steps: time is the fraction of the animation
// (0 = first sample); components are interpolated linearly between samples.
// Owns its table, which must come from new float[count][3].
class ogl_dvector3f_linear_framed : public ogl_dvector3f {
public:
    float (*samples)[3];
    int sample_count;

    // Takes ownership of table (count triples).
    ogl_dvector3f_linear_framed(float (*table)[3], int count) : samples(table), sample_count(count) {}
    ~ogl_dvector3f_linear_framed() override { delete[] samples; }
    ogl_dvector3f_linear_framed(const ogl_dvector3f_linear_framed&) = delete;
    ogl_dvector3f_linear_framed& operator=(const ogl_dvector3f_linear_framed&) = delete;

    float x() const override { return component(time, 0); }
    float y() const override { return component(time, 1); }
    float z() const override { return component(time, 2); }
    float x(double t) const override { return component(t, 0); }
    float y(double t) const override { return component(t, 1); }
    float z(double t) const override { return component(t, 2); }

    // Component c (0..2) at time t; outside the table the end samples hold.
    // An empty table gives 0.
    float component(double t, int c) const;
};

// Rotates v in place about x by ax, then y by ay, then z by az (radians).
void rotate_euler(float v[3], float ax, float ay, float az);

// v becomes v.x * P + v.y * Q + v.z * R: frame coordinates to world coordinates.
void apply_basis(float v[3], const float P[3], const float Q[3], const float R[3]);
