// The fixed-function layer: the legacy OpenGL calls the show makes, carried out
// over OpenGL ES 3 / WebGL 2 with shaders and buffers. The entries have the
// legacy signatures under a "glff" prefix; glff/gl_names.h sends the show's gl*
// calls here in a build that uses the layer. Needs a current ES 3 context.
//
// Covered: immediate mode (current colour, normal, texture coordinate), the
// two matrix stacks, eight lights computed per vertex as OpenGL 1.1 does
// (local viewer, attenuation, spots), front materials with emission, linear,
// exp and exp2 fog, texture environment modulate/replace/decal, blending,
// depth, culling, interleaved arrays (T4F_C4F_N3F_V4F) and the GL_RGB5_A1
// picture store, read back with glGetTexImage. How it is built inside, one
// unit per state group: glff/internal.h.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Enable and query.
void glffEnable(GLenum cap);
void glffDisable(GLenum cap);
GLboolean glffIsEnabled(GLenum cap);
GLenum glffGetError(void);

// Immediate mode.
void glffBegin(GLenum mode);
void glffEnd(void);
void glffVertex2f(GLfloat x, GLfloat y);
void glffVertex2i(GLint x, GLint y);
void glffVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glffColor3f(GLfloat r, GLfloat g, GLfloat b);
void glffColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glffNormal3f(GLfloat x, GLfloat y, GLfloat z);
void glffTexCoord2f(GLfloat s, GLfloat t);

// Matrices.
void glffMatrixMode(GLenum mode);
void glffLoadIdentity(void);
void glffLoadMatrixf(const GLfloat* m);
void glffFrustum(double left, double right, double bottom, double top, double near_val, double far_val);
void glffPushMatrix(void);
void glffPopMatrix(void);
void glffOrtho(double left, double right, double bottom, double top, double near_val, double far_val);
// Saves the attribute groups the layer keeps (current values, enables,
// lighting, fog, texture, colour buffer, depth, polygon, transform) and puts
// back those the mask names; the bits of groups it does not keep are ignored.
void glffPushAttrib(GLbitfield mask);
void glffPopAttrib(void);

// Lights, materials, fog, shading.
void glffLightfv(GLenum light, GLenum pname, const GLfloat* params);
void glffLightf(GLenum light, GLenum pname, GLfloat param);
void glffLightModeli(GLenum pname, GLint param);
void glffMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void glffMaterialf(GLenum face, GLenum pname, GLfloat param);
void glffFogf(GLenum pname, GLfloat param);
void glffFogi(GLenum pname, GLint param);
void glffFogfv(GLenum pname, const GLfloat* params);
void glffShadeModel(GLenum mode);

// Textures.
void glffGenTextures(GLsizei n, GLuint* textures);
void glffDeleteTextures(GLsizei n, const GLuint* textures);
void glffBindTexture(GLenum target, GLuint texture);
void glffTexParameteri(GLenum target, GLenum pname, GLint param);
void glffTexParameterf(GLenum target, GLenum pname, GLfloat param);
void glffTexParameterfv(GLenum target, GLenum pname, const GLfloat* params);
void glffTexEnvi(GLenum target, GLenum pname, GLint param);
void glffTexEnvfv(GLenum target, GLenum pname, const GLfloat* params);
void glffTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels);
void glffGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params);
void glffGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels);
void glffPixelStorei(GLenum pname, GLint param);

// Arrays.
void glffInterleavedArrays(GLenum format, GLsizei stride, const GLvoid* pointer);
void glffDrawArrays(GLenum mode, GLint first, GLsizei count);

// Passed through to the context.
void glffBlendFunc(GLenum sfactor, GLenum dfactor);
void glffDepthFunc(GLenum func);
void glffCullFace(GLenum mode);
void glffClear(GLbitfield mask);
void glffClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glffViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glffReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);
void glffFinish(void);

// Back to the initial state of a fresh context, forgetting the layer's GL
// objects (call with the new context current after replacing the context).
void glff_reset(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Frames drawn straight into a browser page's canvas (its default
// framebuffer, which must have depth and keep its contents after compositing),
// where the page shows the canvas only after control returns to it: the show
// clears right after its swap, so glff_present holds the clears that follow
// until something draws or reads the frame again. glff_canvas_frame sets the
// viewport to the canvas, after glff_reset and whenever its size changes.
// A canvas's depth buffer has 24 bits where the show's pictures are made
// with 16: from then on fragment depths are rounded to 16-bit steps, so
// surfaces that nearly meet resolve as they do on the desktop.
void glff_canvas_frame(int width, int height);
void glff_present(void);
// The draws asked of the layer so far (glDrawArrays, glBegin/glEnd pairs): a
// legacy pipeline's count of the same frames, for the page's bench.
unsigned long glff_legacy_draws(void);

#ifdef __cplusplus
}
#endif
