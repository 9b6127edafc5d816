// Light sources: one OpenGL light's parameters as a named record, and the
// assignment of a scene's light list to OpenGL's eight lights.
#pragma once
#include <GL/gl.h>

#include <ostream>

#include "scene/ogl_list.h"
#include "scene/ogl_string.h"

class ogl_light : public ogl_entity {
public:
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float position[4];
    float spot_direction[3];
    float spot_exponent;
    float spot_cutoff;
    float constant_attenuation;
    float linear_attenuation;
    float quadratic_attenuation;

    ogl_light();
};

// The operations below ignore a null light. Free functions: inside a class
// with members of the same name, call them as ::set_position(...).

// OpenGL's defaults for a light (black, positional at (0, 0, 1)); name untouched.
void reset(ogl_light* l);

// Colour setters: (r, g, b) and 3-float arrays set alpha to 1.
void set_ambient(ogl_light* l, float r, float g, float b);
void set_ambient(ogl_light* l, float r, float g, float b, float a);
void set_ambient3fv(ogl_light* l, const float* rgb);
void set_ambient4fv(ogl_light* l, const float* rgba);
void set_diffuse(ogl_light* l, float r, float g, float b);
void set_diffuse(ogl_light* l, float r, float g, float b, float a);
void set_diffuse3fv(ogl_light* l, const float* rgb);
void set_diffuse4fv(ogl_light* l, const float* rgba);
void set_specular(ogl_light* l, float r, float g, float b);
void set_specular(ogl_light* l, float r, float g, float b, float a);
void set_specular3fv(ogl_light* l, const float* rgb);
void set_specular4fv(ogl_light* l, const float* rgba);
// (x, y, z) and 3-float arrays set w to 1.
void set_position(ogl_light* l, float x, float y, float z);
void set_position(ogl_light* l, float x, float y, float z, float w);
void set_position3fv(ogl_light* l, const float* xyz);
void set_position4fv(ogl_light* l, const float* xyzw);
void set_spot_direction(ogl_light* l, float x, float y, float z);
void set_spot_direction3fv(ogl_light* l, const float* xyz);
void set_spot_exponent(ogl_light* l, float v);
void set_spot_cutoff(ogl_light* l, float v);
void set_constant_attenuation(ogl_light* l, float v);
void set_linear_attenuation(ogl_light* l, float v);
void set_quadratic_attenuation(ogl_light* l, float v);

// Passes the light to OpenGL light id (GL_LIGHT0 + i); position and spot
// direction are transformed by the current modelview matrix.
void apply(const ogl_light* l, GLenum id);

// Assigns up to eight lights from the top (one light: GL_LIGHT7; eight or
// more: the first eight on GL_LIGHT0..7) and enables exactly those. A null or
// empty list changes nothing. Leaves the cursor after the last light applied.
void apply_light_list(ogl_list<ogl_light*>* lights);

// Diagnostic dumps; null writes "A null object.". The list dump moves the cursor.
void dump(const ogl_light* l, std::ostream& out);
void dump(ogl_list<ogl_light*>* lights, std::ostream& out);
