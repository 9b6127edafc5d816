// Textures: an image file name plus the OpenGL parameters to apply to it;
// the picture is read and transferred lazily at the first bind.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <ostream>

#include "scene/ogl_list.h"
#include "scene/ogl_string.h"

// The name is a data-file name ("data\\G3.PNG"). Creators set the public
// fields directly after construction and set params_dirty whenever they
// change a parameter. Needs a current GL context from the first bind until
// destruction. Not copyable: it owns its texture object.
class ogl_texture : public ogl_entity {
public:
    uint32_t gl_name = 0;  // 0 = not generated yet
    int wrap_s = GL_REPEAT;
    int wrap_t = GL_REPEAT;
    int min_filter = GL_NEAREST_MIPMAP_LINEAR;  // only level 0 is defined: creators set a filter
    int mag_filter = GL_LINEAR;
    float border_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float priority = 1.0f;
    int env_mode = GL_MODULATE;
    float env_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool uploaded = false;
    bool params_dirty = true;

    ogl_texture() = default;
    ~ogl_texture();
    ogl_texture(const ogl_texture&) = delete;
    ogl_texture& operator=(const ogl_texture&) = delete;

    // Binds to GL_TEXTURE_2D (unbinds when the name has no text); applies the
    // parameters and the texture environment when dirty; reads and transfers
    // the image until that succeeds, logging "Bad image type N" otherwise.
    void bind();
};

// Diagnostic dumps; a null texture or list writes "A null object.".
// The list dump moves the list's cursor.
void dump(const ogl_texture* texture, std::ostream& out);
void dump(ogl_list<ogl_texture*>* textures, std::ostream& out);
