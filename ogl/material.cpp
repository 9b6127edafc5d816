// Materials: defaults, setters, application to OpenGL and dumps.
#include "ogl/material.h"

#include "ogl/record_dump.h"
#include "ogl/record_setters.h"
#include "ogl/texture.h"

// Starts from the same values reset gives, so a new material has OpenGL's default colours and no
// texture.
ogl_material::ogl_material() { reset(this); }

void reset(ogl_material* m) {
    if (!m) return;
    // Every colour gets alpha 1; the texture pointer is only cleared, so the texture object itself
    // is left as it was.
    ogl_setters::store4(m->ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    ogl_setters::store4(m->diffuse, 0.8f, 0.8f, 0.8f, 1.0f);
    ogl_setters::store4(m->specular, 0.0f, 0.0f, 0.0f, 1.0f);
    ogl_setters::store4(m->emission, 0.0f, 0.0f, 0.0f, 1.0f);
    m->shininess = 0.0f;
    m->texture = nullptr;
}

// Each line expands to the four set_<field> forms for one colour field.
OGL_DEFINE_SETTERS4(ogl_material, ambient)
OGL_DEFINE_SETTERS4(ogl_material, diffuse)
OGL_DEFINE_SETTERS4(ogl_material, specular)
OGL_DEFINE_SETTERS4(ogl_material, emission)

void set_shininess(ogl_material* m, float shininess) {
    if (m) m->shininess = shininess;
}

void apply(const ogl_material* m, GLenum face) {
    if (!m) return;
    glMaterialfv(face, GL_AMBIENT, m->ambient);
    glMaterialfv(face, GL_DIFFUSE, m->diffuse);
    glMaterialfv(face, GL_SPECULAR, m->specular);
    glMaterialfv(face, GL_EMISSION, m->emission);
    glMaterialf(face, GL_SHININESS, m->shininess);
    // Texturing is switched on or off at every apply, so a textured material does not leave
    // GL_TEXTURE_2D enabled for an untextured one drawn after it.
    if (!m->texture) {
        glDisable(GL_TEXTURE_2D);
    } else {
        glEnable(GL_TEXTURE_2D);
        m->texture->bind();
    }
}

void dump(const ogl_material* m, std::ostream& out) {
    using ogl_log::endl;
    // A null material gets only the null line, and its fields are never read.
    if (!ogl_dump::write_record_head(out, m, "A material.")) return;
    ogl_dump::write_vector_line(out, "  Ambient: ", m->ambient, 4);
    ogl_dump::write_vector_line(out, "  Diffuse: ", m->diffuse, 4);
    ogl_dump::write_vector_line(out, "  Specular: ", m->specular, 4);
    ogl_dump::write_vector_line(out, "  Emissive: ", m->emission, 4);
    out << "  Shininess: " << static_cast<double>(m->shininess) << endl;
}

void dump(ogl_list<ogl_material*>* materials, std::ostream& out) {
    ogl_dump::write_name_list(out, materials, "A material list.", "  Materials: ");
}
