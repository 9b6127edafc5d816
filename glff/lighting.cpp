// Lights and the front material: recorded here, handed to the shaders as
// uniforms at each draw (uniforms.cpp). Light positions and spot directions
// are kept in eye space, transformed by the modelview matrix when set.
#include <cstring>

#include "glff/internal.h"

namespace glff {

// True for LIGHT0 up to LIGHT0 + kLights - 1. Both light setters check it before subtracting
// LIGHT0, so the result can index the lights array directly.
bool is_light(GLenum id) { return id >= E::LIGHT0 && id < E::LIGHT0 + kLights; }

}  // namespace glff

using namespace glff;

extern "C" {

void glffLightfv(GLenum id, GLenum pname, const GLfloat* p) {
    if (!is_light(id)) {
        unsupported("light", id);
        return;
    }
    light_state& l = g.lighting.lights[id - E::LIGHT0];
    // The top of the modelview stack is read at call time. A light set before the camera transform
    // stays fixed to the eye, and one set after it moves with the scene.
    const mat4& mv = g.modelview.back();
    switch (pname) {
    case E::AMBIENT: std::memcpy(l.ambient, p, sizeof l.ambient); break;
    case E::DIFFUSE: std::memcpy(l.diffuse, p, sizeof l.diffuse); break;
    case E::SPECULAR: std::memcpy(l.specular, p, sizeof l.specular); break;
    case E::POSITION:
        transform(mv, p, l.position);
        // The untransformed value and the matrix are kept as well. When the same matrix is still
        // on top, prelit_inputs compares them bit for bit and reuses the given value, without a
        // round trip through the matrix.
        std::memcpy(l.position_given, p, sizeof l.position_given);
        l.position_matrix = mv;
        break;
    case E::SPOT_DIRECTION: {
        // A w of 0 lets the transform rotate the direction without applying the translation.
        const float d[4] = {p[0], p[1], p[2], 0.0f};
        float e[4];
        transform(mv, d, e);
        std::memcpy(l.spot_direction, e, sizeof l.spot_direction);
        std::memcpy(l.spot_given, p, sizeof l.spot_given);
        l.spot_matrix = mv;
        break;
    }
    // Scalar parameters arrive through p[0]. glffLightf validates them and reports any pname it
    // doesn't know.
    default: glffLightf(id, pname, p[0]);
    }
}

void glffLightf(GLenum id, GLenum pname, GLfloat v) {
    if (!is_light(id)) {
        unsupported("light", id);
        return;
    }
    light_state& l = g.lighting.lights[id - E::LIGHT0];
    switch (pname) {
    case E::SPOT_EXPONENT:
        // Values outside 0 to 128 raise INVALID_VALUE and leave the old value.
        if (v < 0.0f || v > 128.0f) set_error(GL_INVALID_VALUE); else l.spot_exponent = v;
        break;
    case E::SPOT_CUTOFF:
        // The cutoff is valid from 0 to 90, or exactly 180 for no spotlight. prelit_inputs turns
        // 180 into the value -2, which light_vertices reads as no spot test.
        if ((v < 0.0f || v > 90.0f) && v != 180.0f) set_error(GL_INVALID_VALUE); else l.spot_cutoff = v;
        break;
    case E::CONSTANT_ATTENUATION:
    case E::LINEAR_ATTENUATION:
    case E::QUADRATIC_ATTENUATION:
        // Negative factors are rejected; zero is accepted.
        if (v < 0.0f) set_error(GL_INVALID_VALUE); else l.attenuation[pname - E::CONSTANT_ATTENUATION] = v;
        break;
    default: unsupported("light parameter", pname);
    }
}

void glffLightModeli(GLenum pname, GLint v) {
    // Any non-zero value turns the local viewer on. For two-sided lighting only 0 is accepted
    // silently, and a non-zero value falls through to unsupported.
    if (pname == E::LIGHT_MODEL_LOCAL_VIEWER) g.lighting.local_viewer = v != 0;
    else if (pname == E::LIGHT_MODEL_TWO_SIDE && v == 0) return;  // one-sided is the only kind drawn
    else unsupported("light model parameter", pname);
}

void glffMaterialfv(GLenum face, GLenum pname, const GLfloat* p) {
    if (face == GL_BACK) return;  // back faces are lit one-sided: their material is never seen
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK) {
        unsupported("material face", face);
        return;
    }
    material_state& m = g.lighting.front;
    switch (pname) {
    case E::AMBIENT: std::memcpy(m.ambient, p, sizeof m.ambient); break;
    case E::DIFFUSE: std::memcpy(m.diffuse, p, sizeof m.diffuse); break;
    case E::SPECULAR: std::memcpy(m.specular, p, sizeof m.specular); break;
    case E::EMISSION: std::memcpy(m.emission, p, sizeof m.emission); break;
    case E::AMBIENT_AND_DIFFUSE:
        std::memcpy(m.ambient, p, sizeof m.ambient);
        std::memcpy(m.diffuse, p, sizeof m.diffuse);
        break;
    // Shininess goes through glffMaterialf so that it gets the same 0 to 128 check.
    case E::SHININESS: glffMaterialf(face, pname, p[0]); break;
    default: unsupported("material parameter", pname);
    }
}

void glffMaterialf(GLenum face, GLenum pname, GLfloat v) {
    if (pname != E::SHININESS) {
        unsupported("material parameter", pname);
        return;
    }
    if (v < 0.0f || v > 128.0f) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    // A valid shininess with GL_BACK, or with any other face, passes the checks but is not stored.
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) g.lighting.front.shininess = v;
}

void glffShadeModel(GLenum mode) {
    if (mode == E::FLAT || mode == E::SMOOTH) g.lighting.shade_model = mode;
    else set_error(GL_INVALID_ENUM);
}

}  // extern "C"
