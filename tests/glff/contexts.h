// The contexts the layer's tests draw in, on Mesa's surfaceless platform:
// a compatibility one for the desktop pipeline, an OpenGL ES 3 one for the layer.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <vector>

#include "scenes.h"

namespace glff_scenes {

// One pbuffer-backed context of the given API on Mesa's surfaceless platform.
class egl_context {
public:
    // Each setup step that fails returns at once and leaves ok() false; the destructor still
    // releases whatever was created before the failure.
    explicit egl_context(bool es3, int depth_bits = 16) {
        display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
        const EGLint config_attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                         es3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                                         EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, depth_bits, EGL_NONE};
        EGLConfig config;
        EGLint n = 0;
        if (!eglChooseConfig(display_, config_attribs, &config, 1, &n) || n != 1) return;
        const EGLint surface_attribs[] = {EGL_WIDTH, kSize, EGL_HEIGHT, kSize, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, surface_attribs);
        // The API must be bound before eglCreateContext, because EGL creates the context for the
        // API bound at that moment.
        if (!eglBindAPI(es3 ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return;
        // Only the ES context asks for major version 3; the desktop context passes no attributes
        // and gets the default version.
        const EGLint es_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, es3 ? es_attribs : nullptr);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, surface_, surface_, context_)) return;
        ok_ = true;
    }
    // Unbinds the context before destroying it, because EGL defers destroying a context or surface
    // that is still current.
    ~egl_context() {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    }
    bool ok() const { return ok_; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool ok_ = false;
};

// glFinish makes the frame complete before it is read. Rows come back bottom row first, as
// glReadPixels returns them, at 4 bytes per pixel: kSize * kSize * 4 bytes with a pack alignment
// of 1.
inline std::vector<unsigned char> read_frame() {
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

}  // namespace glff_scenes
