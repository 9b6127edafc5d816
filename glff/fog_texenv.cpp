// Fog and the texture environment: both are chosen per draw as shader
// switches (variant_key.cpp) and their values sent as uniforms.
#include <cstring>

#include "glff/internal.h"

namespace glff {

// Gives the shader switch for the environment mode; MODULATE and anything else give 0, and
// glffTexEnvi stores only the four modes it accepts.
int env_mode_index(GLenum mode) {
    switch (mode) {
    case E::REPLACE_MODE: return 1;
    case E::DECAL: return 2;
    case E::BLEND_MODE: return 3;
    default: return 0;
    }
}

int fog_mode_index() {
    if (!g.fog.enabled) return 0;
    // LINEAR gives 1 and EXP gives 2; any other stored mode, which glffFogi limits to EXP2, gives
    // 3.
    return g.fog.mode == GL_LINEAR ? 1 : g.fog.mode == E::EXP ? 2 : 3;
}

}  // namespace glff

using namespace glff;

extern "C" {

void glffFogf(GLenum pname, GLfloat v) {
    switch (pname) {
    // The float is truncated to an enum value, and glffFogi then checks it.
    case E::FOG_MODE: glffFogi(pname, static_cast<GLint>(v)); break;
    case E::FOG_DENSITY:
        // A negative density is rejected and the old one kept, while start and end are taken
        // unchecked.
        if (v < 0.0f) set_error(GL_INVALID_VALUE); else g.fog.density = v;
        break;
    case E::FOG_START: g.fog.start = v; break;
    case E::FOG_END: g.fog.end = v; break;
    default: unsupported("fog parameter", pname);
    }
}

void glffFogi(GLenum pname, GLint v) {
    if (pname != E::FOG_MODE) {
        // Other names are handed to glffFogf as floats, which sends FOG_MODE back here, so each
        // parameter is checked in one place without looping.
        glffFogf(pname, static_cast<GLfloat>(v));
        return;
    }
    const GLenum mode = static_cast<GLenum>(v);
    if (mode == GL_LINEAR || mode == E::EXP || mode == E::EXP2) g.fog.mode = mode;
    else unsupported("fog mode", mode);
}

void glffFogfv(GLenum pname, const GLfloat* p) {
    if (pname == E::FOG_COLOR) {
        // Each channel is clamped to 0..1, so 1.5 becomes 1.0 and -0.2 becomes 0.0.
        for (int i = 0; i < 4; ++i) g.fog.color[i] = p[i] < 0.0f ? 0.0f : p[i] > 1.0f ? 1.0f : p[i];
    } else {
        // Other names use only p[0].
        glffFogf(pname, p[0]);
    }
}

void glffTexEnvi(GLenum target, GLenum pname, GLint v) {
    if (target != E::TEXTURE_ENV || pname != E::TEXTURE_ENV_MODE) {
        unsupported("texture environment parameter", pname);
        return;
    }
    const GLenum mode = static_cast<GLenum>(v);
    if (mode == E::MODULATE || mode == E::REPLACE_MODE || mode == E::DECAL || mode == E::BLEND_MODE)
        g.texture.env_mode = mode;
    else
        unsupported("texture environment mode", mode);
}

void glffTexEnvfv(GLenum target, GLenum pname, const GLfloat* p) {
    if (target == E::TEXTURE_ENV && pname == E::TEXTURE_ENV_COLOR) {
        // The four floats are copied as given, unclamped.
        std::memcpy(g.texture.env_color, p, sizeof g.texture.env_color);
    } else {
        // Anything else goes through glffTexEnvi, which reports the names it does not support.
        glffTexEnvi(target, pname, static_cast<GLint>(p[0]));
    }
}

}  // extern "C"
