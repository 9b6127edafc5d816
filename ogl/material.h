// Surface materials: OpenGL's material parameters and an optional texture,
// as a named record; copied by value into every vertex element.
#pragma once
#include <GL/gl.h>

#include <ostream>

#include "scene/ogl_list.h"
#include "scene/ogl_string.h"

class ogl_texture;

// Plain record; copies share the texture pointer (the texture is not owned).
class ogl_material : public ogl_entity {
public:
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
    ogl_texture* texture;

    ogl_material();
};

// The operations below ignore a null material. Free functions: inside a class
// with members of the same name, call them as ::set_diffuse(...).

// OpenGL's defaults; drops the texture; name and description untouched.
void reset(ogl_material* m);

// Colour setters: (r, g, b) and 3-float arrays set alpha to 1.
void set_ambient(ogl_material* m, float r, float g, float b);
void set_ambient(ogl_material* m, float r, float g, float b, float a);
void set_ambient3fv(ogl_material* m, const float* rgb);
void set_ambient4fv(ogl_material* m, const float* rgba);
void set_diffuse(ogl_material* m, float r, float g, float b);
void set_diffuse(ogl_material* m, float r, float g, float b, float a);
void set_diffuse3fv(ogl_material* m, const float* rgb);
void set_diffuse4fv(ogl_material* m, const float* rgba);
void set_specular(ogl_material* m, float r, float g, float b);
void set_specular(ogl_material* m, float r, float g, float b, float a);
void set_specular3fv(ogl_material* m, const float* rgb);
void set_specular4fv(ogl_material* m, const float* rgba);
void set_emission(ogl_material* m, float r, float g, float b);
void set_emission(ogl_material* m, float r, float g, float b, float a);
void set_emission3fv(ogl_material* m, const float* rgb);
void set_emission4fv(ogl_material* m, const float* rgba);
void set_shininess(ogl_material* m, float shininess);

// Passes the material to OpenGL for face (GL_FRONT from the elements), then
// disables GL_TEXTURE_2D, or enables it and binds the texture.
void apply(const ogl_material* m, GLenum face);

// Diagnostic dumps; null writes "A null object.". The list dump moves the cursor.
void dump(const ogl_material* m, std::ostream& out);
void dump(ogl_list<ogl_material*>* materials, std::ostream& out);
