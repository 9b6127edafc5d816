// Lights: defaults, setters, application to OpenGL's eight lights and dumps.
#include "ogl/light.h"

#include "ogl/record_dump.h"
#include "ogl/record_setters.h"

// Starts from the defaults set by reset; the name held by ogl_entity is left as it is.
ogl_light::ogl_light() { reset(this); }

void reset(ogl_light* l) {
    if (!l) return;
    ogl_setters::store4(l->ambient, 0.0f, 0.0f, 0.0f, 1.0f);
    ogl_setters::store4(l->diffuse, 0.0f, 0.0f, 0.0f, 1.0f);
    ogl_setters::store4(l->specular, 0.0f, 0.0f, 0.0f, 1.0f);
    ogl_setters::store4(l->position, 0.0f, 0.0f, 1.0f, 1.0f);
    // Goes through the setter to fill the three-component spot direction.
    set_spot_direction(l, 0.0f, 0.0f, -1.0f);
    l->spot_exponent = 0.0f;
    // A cutoff of 180 gives no spot cone, so the light shines in every direction.
    l->spot_cutoff = 180.0f;
    // Attenuation (1, 0, 0) keeps intensity independent of distance.
    l->constant_attenuation = 1.0f;
    l->linear_attenuation = 0.0f;
    l->quadratic_attenuation = 0.0f;
}

// Each expansion yields the (r, g, b), (r, g, b, a), 3fv and 4fv forms for one four-float member.
OGL_DEFINE_SETTERS4(ogl_light, ambient)
OGL_DEFINE_SETTERS4(ogl_light, diffuse)
OGL_DEFINE_SETTERS4(ogl_light, specular)
OGL_DEFINE_SETTERS4(ogl_light, position)

void set_spot_direction(ogl_light* l, float x, float y, float z) {
    if (!l) return;
    l->spot_direction[0] = x;
    l->spot_direction[1] = y;
    l->spot_direction[2] = z;
}

void set_spot_direction3fv(ogl_light* l, const float* xyz) {
    // A null array is ignored here; a null light is caught inside set_spot_direction.
    if (xyz) set_spot_direction(l, xyz[0], xyz[1], xyz[2]);
}

void set_spot_exponent(ogl_light* l, float v) {
    if (l) l->spot_exponent = v;
}
void set_spot_cutoff(ogl_light* l, float v) {
    if (l) l->spot_cutoff = v;
}
void set_constant_attenuation(ogl_light* l, float v) {
    if (l) l->constant_attenuation = v;
}
void set_linear_attenuation(ogl_light* l, float v) {
    if (l) l->linear_attenuation = v;
}
void set_quadratic_attenuation(ogl_light* l, float v) {
    if (l) l->quadratic_attenuation = v;
}

// Because OpenGL transforms position and spot direction when they are set, the modelview matrix
// must already be in place when this runs.
void apply(const ogl_light* l, GLenum id) {
    if (!l) return;
    glLightfv(id, GL_AMBIENT, l->ambient);
    glLightfv(id, GL_DIFFUSE, l->diffuse);
    glLightfv(id, GL_SPECULAR, l->specular);
    glLightfv(id, GL_POSITION, l->position);
    glLightfv(id, GL_SPOT_DIRECTION, l->spot_direction);
    glLightf(id, GL_SPOT_EXPONENT, l->spot_exponent);
    glLightf(id, GL_SPOT_CUTOFF, l->spot_cutoff);
    glLightf(id, GL_CONSTANT_ATTENUATION, l->constant_attenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, l->linear_attenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, l->quadratic_attenuation);
}

void apply_light_list(ogl_list<ogl_light*>* lights) {
    if (!lights || lights->count <= 0) return;  // earlier lights keep their state
    constexpr int kLights = 8;
    // All eight are switched off first, so lights enabled by an earlier, longer list do not stay
    // on.
    for (int i = 0; i < kLights; ++i) glDisable(GL_LIGHT0 + i);
    // Lights beyond the eighth are not applied.
    const int n = lights->count < kLights ? lights->count : kLights;
    lights->rewind();
    // Filled from the top: n lights use GL_LIGHT0 + 8 - n .. GL_LIGHT7.
    for (int k = 0; k < n && lights->cursor; ++k) {
        // With n = 3 the lights go to GL_LIGHT5, GL_LIGHT6 and GL_LIGHT7; with n = 8, to GL_LIGHT0
        // through GL_LIGHT7.
        const GLenum id = GL_LIGHT0 + (kLights - n) + k;
        apply(lights->cursor->value, id);
        lights->next();
        glEnable(id);
    }
}

void dump(const ogl_light* l, std::ostream& out) {
    using ogl_log::endl;
    // A false return from the head writer ends the dump, so no fields are read from a null light.
    if (!ogl_dump::write_record_head(out, l, "A light.")) return;
    ogl_dump::write_vector_line(out, "  Ambient: ", l->ambient, 4);
    ogl_dump::write_vector_line(out, "  Diffuse: ", l->diffuse, 4);
    ogl_dump::write_vector_line(out, "  Specular: ", l->specular, 4);
    ogl_dump::write_vector_line(out, "  Position: ", l->position, 4);
    ogl_dump::write_vector_line(out, "  Spot direction: ", l->spot_direction, 3);
    // Converted to double before being written to the stream.
    out << "  Spot exponent: " << static_cast<double>(l->spot_exponent) << endl;
    out << "  Spot cutoff: " << static_cast<double>(l->spot_cutoff) << endl;
    out << "  Constant attenuation: " << static_cast<double>(l->constant_attenuation) << endl;
    out << "  Linear attenuation: " << static_cast<double>(l->linear_attenuation) << endl;
    out << "  Quadratic attenuation: " << static_cast<double>(l->quadratic_attenuation) << endl;
}

void dump(ogl_list<ogl_light*>* lights, std::ostream& out) {
    ogl_dump::write_name_list(out, lights, "A light list.", "  Lights: ");
}
