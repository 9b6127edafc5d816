// Texture binding with lazy upload of the picture, and the texture dumps.
#include "ogl/texture.h"

#include <iostream>

#include "ogl/image.h"
#include "ogl/record_dump.h"
#include "scene/ogl_log.h"

// A zero name means glGenTextures never ran, so there is nothing to delete.
ogl_texture::~ogl_texture() {
    if (gl_name != 0) glDeleteTextures(1, &gl_name);
}

void ogl_texture::bind() {
    // With no file name there is nothing to load, so texture 0 is bound instead.
    if (!name.text) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    // The object is generated at the first bind, so constructing a texture needs no GL context.
    if (gl_name == 0) glGenTextures(1, &gl_name);
    glBindTexture(GL_TEXTURE_2D, gl_name);
    // Parameters apply to the bound texture, so this must follow glBindTexture.
    if (params_dirty) {
        params_dirty = false;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_s);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border_color);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, priority);
        // Environment state is global, not per texture: set only with the parameters.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env_mode);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env_color);
    }
    // After one successful upload, later binds only bind and, when dirty, apply the parameters
    // again.
    if (uploaded) return;

    ogl_image image;
    load_image(&image, name.text);
    // Only RGBA is transferred: grey or indexed pictures end in the else branch and are read again
    // at every bind.
    if (image.type == OGL_IMAGE_RGBA) {
        flip_rows(&image);  // OpenGL's first row is the bottom of the picture
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL_RGB5_A1 keeps 5 bits per colour channel and a single alpha bit, so partial
        // transparency becomes on or off; only mipmap level 0 is given.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels);
        std::cout << "texture transferred" << ogl_log::endl;
        uploaded = true;
    } else {
        // Not uploaded: the next bind reads the file again.
        std::cout << "Bad image type " << image.type << ogl_log::endl;
    }
}

void dump(const ogl_texture* texture, std::ostream& out) {
    using ogl_log::endl;
    if (!ogl_dump::write_record_head(out, texture, "A texture.")) return;
    out << "  S-Wrap: " << texture->wrap_s << endl;
    out << "  T-Wrap: " << texture->wrap_t << endl;
    out << "  Min-filter: " << texture->min_filter << endl;
    out << "  Mag-filter: " << texture->mag_filter << endl;
    out << "  Priority: " << static_cast<double>(texture->priority) << endl;
}

void dump(ogl_list<ogl_texture*>* textures, std::ostream& out) {
    ogl_dump::write_name_list(out, textures, "A texture list.", "  Textures: ");
}
