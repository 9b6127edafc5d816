// Texture objects: the names and images the context keeps, and beside them
// what the layer needs to know (completeness for texturing, and the stored
// texels for glGetTexImage, with the GL_RGB5_A1 store's rounding applied).
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {

bool mipmapping(GLint filter) { return filter != GL_NEAREST && filter != GL_LINEAR; }

// 8-bit to 5-bit unsigned normalized and back, rounding as OpenGL stores
// GL_RGB5_A1 and expanding by bit replication as it reads it back.
unsigned char through_5_bits(unsigned char v) {
    const unsigned q = (v * 31u + 127u) / 255u;
    return static_cast<unsigned char>((q << 3) | (q >> 2));
}

}  // namespace

texture_state* bound_texture() {
    if (g.texture.bound == 0) return nullptr;
    auto it = g.textures.find(g.texture.bound);
    return it == g.textures.end() ? nullptr : &it->second;
}

// An image at level 0, and no mipmapping filter unless the image is a single texel.
bool texturing_active() {
    if (!g.texture.enabled_2d) return false;
    const texture_state* t = bound_texture();
    if (!t || t->width <= 0 || t->height <= 0) return false;
    if (mipmapping(t->min_filter) && (t->width > 1 || t->height > 1)) return false;
    return true;
}

void bind_texture_in_context() {
    if (layer.texture_in_context == g.texture.bound) return;
    layer.texture_in_context = g.texture.bound;
    glBindTexture(GL_TEXTURE_2D, g.texture.bound);
}

}  // namespace glff

using namespace glff;

extern "C" {

void glffGenTextures(GLsizei n, GLuint* names) {
    glGenTextures(n, names);
    for (GLsizei i = 0; i < n; ++i) g.textures[names[i]];
}

void glffDeleteTextures(GLsizei n, const GLuint* names) {
    flush_batch();
    for (GLsizei i = 0; i < n; ++i) {
        g.textures.erase(names[i]);
        if (g.texture.bound == names[i]) g.texture.bound = 0;
        if (layer.texture_in_context == names[i]) layer.texture_in_context = 0;  // the context unbinds it too
    }
    glDeleteTextures(n, names);
}

void glffBindTexture(GLenum target, GLuint name) {
    if (target != GL_TEXTURE_2D) {
        unsupported("texture target", target);
        return;
    }
    if (name != 0) g.textures[name];  // a name bound first is created by the bind
    // The show binds before every element it draws, textured or not: the
    // context is told only when a textured draw or a texture call needs it
    // (bind_texture_in_context), and draws held untextured go on being held.
    if (name == g.texture.bound) return;
    if (batch_textured()) flush_batch();
    g.texture.bound = name;
}

void glffTexParameteri(GLenum target, GLenum pname, GLint v) {
    flush_batch();
    if (target != GL_TEXTURE_2D) {
        unsupported("texture target", target);
        return;
    }
    bind_texture_in_context();
    switch (pname) {
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        // No border texels are ever defined, so clamping to the edge looks the same.
        if (v == static_cast<GLint>(E::CLAMP) || v == static_cast<GLint>(E::CLAMP_TO_BORDER)) v = GL_CLAMP_TO_EDGE;
        glTexParameteri(target, pname, v);
        break;
    case GL_TEXTURE_MIN_FILTER:
        if (texture_state* t = bound_texture()) t->min_filter = v;
        glTexParameteri(target, pname, v);
        break;
    case GL_TEXTURE_MAG_FILTER: glTexParameteri(target, pname, v); break;
    case E::TEXTURE_PRIORITY: break;  // residency hints mean nothing here
    default: unsupported("texture parameter", pname);
    }
}

void glffTexParameterf(GLenum target, GLenum pname, GLfloat v) {
    glffTexParameteri(target, pname, static_cast<GLint>(v));
}

void glffTexParameterfv(GLenum target, GLenum pname, const GLfloat* p) {
    if (pname == E::TEXTURE_BORDER_COLOR) return;  // only read by border clamping, never drawn
    glffTexParameterf(target, pname, p[0]);
}

void glffTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels) {
    texture_state* t = bound_texture();
    if (target != GL_TEXTURE_2D || !t) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    if (level != 0 || border != 0 || width < 0 || height < 0 || width > 8192 || height > 8192) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        unsupported("texture image format", format != GL_RGBA ? format : type);
        return;
    }
    const bool five_bits = internal_format == static_cast<GLint>(E::RGB5_A1);
    if (!five_bits && internal_format != GL_RGBA && internal_format != GL_RGBA8 && internal_format != 4) {
        unsupported("internal format", static_cast<GLenum>(internal_format));
        return;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    const size_t pitch = (row + g.unpack_alignment - 1) / g.unpack_alignment * g.unpack_alignment;
    flush_batch();
    t->width = width;
    t->height = height;
    t->texels.assign(row * height, 0);
    if (pixels) {
        const unsigned char* src = static_cast<const unsigned char*>(pixels);
        for (GLsizei y = 0; y < height; ++y) std::memcpy(&t->texels[y * row], src + y * pitch, row);
    }
    if (five_bits) {
        for (size_t i = 0; i < t->texels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) t->texels[i + c] = through_5_bits(t->texels[i + c]);
            t->texels[i + 3] = t->texels[i + 3] >= 128 ? 255 : 0;
        }
    }
    bind_texture_in_context();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, g.unpack_alignment);
}

void glffGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* out) {
    const texture_state* t = bound_texture();
    if (target != GL_TEXTURE_2D || level != 0) {
        *out = 0;
        return;
    }
    if (pname == E::TEXTURE_WIDTH) *out = t ? t->width : 0;
    else if (pname == E::TEXTURE_HEIGHT) *out = t ? t->height : 0;
    else unsupported("texture level parameter", pname);
}

void glffGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels) {
    const texture_state* t = bound_texture();
    if (target != GL_TEXTURE_2D || level != 0 || format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    if (!t || t->texels.empty()) return;
    const size_t row = static_cast<size_t>(t->width) * 4;
    const size_t pitch = (row + g.pack_alignment - 1) / g.pack_alignment * g.pack_alignment;
    unsigned char* dst = static_cast<unsigned char*>(pixels);
    for (int y = 0; y < t->height; ++y) std::memcpy(dst + y * pitch, &t->texels[y * row], row);
}

void glffPixelStorei(GLenum pname, GLint v) {
    if (v != 1 && v != 2 && v != 4 && v != 8) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (pname == GL_UNPACK_ALIGNMENT) g.unpack_alignment = v;
    else if (pname == GL_PACK_ALIGNMENT) g.pack_alignment = v;
    else {
        unsupported("pixel store parameter", pname);
        return;
    }
    glPixelStorei(pname, v);
}

}  // extern "C"
