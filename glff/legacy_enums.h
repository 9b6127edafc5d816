// The legacy OpenGL enumerants the layer accepts; the ES 3 headers it is built
// against do not define them. Values are OpenGL 1.1's.
#pragma once

namespace glff_enum {
// Only primitives.cpp's triangulation handles these three modes; native_mode rejects them, and
// drawable_mode accepts them on top of the ES modes.
constexpr GLenum QUADS = 0x0007;
constexpr GLenum QUAD_STRIP = 0x0008;
constexpr GLenum POLYGON = 0x0009;

// glffMatrixMode accepts only these two modes. current_stack picks the projection stack for
// PROJECTION and the modelview stack for anything else.
constexpr GLenum MODELVIEW = 0x1700;
constexpr GLenum PROJECTION = 0x1701;

constexpr GLenum LIGHTING = 0x0B50;
// A light's enumerant is LIGHT0 plus its index, and is_light accepts indices below kLights.
// glffLightfv and glffLightf subtract LIGHT0 to index the lights array.
constexpr GLenum LIGHT0 = 0x4000;
constexpr GLenum FOG = 0x0B60;
constexpr GLenum NORMALIZE = 0x0BA1;
constexpr GLenum COLOR_MATERIAL = 0x0B57;
constexpr GLenum ALPHA_TEST = 0x0BC0;

constexpr GLenum AMBIENT = 0x1200;
constexpr GLenum DIFFUSE = 0x1201;
constexpr GLenum SPECULAR = 0x1202;
constexpr GLenum POSITION = 0x1203;
constexpr GLenum SPOT_DIRECTION = 0x1204;
constexpr GLenum SPOT_EXPONENT = 0x1205;
constexpr GLenum SPOT_CUTOFF = 0x1206;
// glffLightf stores these three at attenuation[pname - CONSTANT_ATTENUATION], so they must stay
// consecutive and in this order: constant 0, linear 1, quadratic 2.
constexpr GLenum CONSTANT_ATTENUATION = 0x1207;
constexpr GLenum LINEAR_ATTENUATION = 0x1208;
constexpr GLenum QUADRATIC_ATTENUATION = 0x1209;
constexpr GLenum EMISSION = 0x1600;
constexpr GLenum SHININESS = 0x1601;
constexpr GLenum AMBIENT_AND_DIFFUSE = 0x1602;
constexpr GLenum LIGHT_MODEL_LOCAL_VIEWER = 0x0B51;
constexpr GLenum LIGHT_MODEL_TWO_SIDE = 0x0B52;
constexpr GLenum LIGHT_MODEL_AMBIENT = 0x0B53;

constexpr GLenum FOG_DENSITY = 0x0B62;
constexpr GLenum FOG_START = 0x0B63;
constexpr GLenum FOG_END = 0x0B64;
constexpr GLenum FOG_MODE = 0x0B65;
constexpr GLenum FOG_COLOR = 0x0B66;
// FOG_MODE values, alongside the ES LINEAR.
constexpr GLenum EXP = 0x0800;
constexpr GLenum EXP2 = 0x0801;

// glffShadeModel accepts only these two and stores either one. With FLAT, draw_bound reports once
// that it draws smooth.
constexpr GLenum FLAT = 0x1D00;
constexpr GLenum SMOOTH = 0x1D01;

constexpr GLenum TEXTURE_ENV = 0x2300;
constexpr GLenum TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum TEXTURE_ENV_COLOR = 0x2201;
constexpr GLenum MODULATE = 0x2100;
constexpr GLenum DECAL = 0x2101;
constexpr GLenum REPLACE_MODE = 0x1E01;
constexpr GLenum BLEND_MODE = 0x0BE2;
constexpr GLenum TEXTURE_BORDER_COLOR = 0x1004;
constexpr GLenum TEXTURE_PRIORITY = 0x8066;
constexpr GLenum CLAMP = 0x2900;
constexpr GLenum CLAMP_TO_BORDER = 0x812D;
constexpr GLenum TEXTURE_WIDTH = 0x1000;
constexpr GLenum TEXTURE_HEIGHT = 0x1001;
constexpr GLenum RGB5_A1 = 0x8057;
constexpr GLenum LUMINANCE = 0x1909;

// glPushAttrib's groups the layer keeps (GL_COLOR_BUFFER_BIT and
// GL_DEPTH_BUFFER_BIT are ES 3's too).
constexpr GLbitfield CURRENT_BIT = 0x00000001;
// The bits combine with OR into one glPushAttrib mask.
constexpr GLbitfield POLYGON_BIT = 0x00000008;
constexpr GLbitfield LIGHTING_BIT = 0x00000040;
constexpr GLbitfield FOG_BIT = 0x00000080;
constexpr GLbitfield TRANSFORM_BIT = 0x00001000;
constexpr GLbitfield ENABLE_BIT = 0x00002000;
constexpr GLbitfield TEXTURE_BIT = 0x00040000;

// The interleaved layout that point_attributes sets up: 4 texture floats, 4 colour floats, 3
// normal floats and 4 position floats. prelit.cpp reads the normal at floats 8 to 10 and the
// position at 11 to 14.
constexpr GLenum T4F_C4F_N3F_V4F = 0x2A2D;
// glffPushMatrix and glffPopMatrix pass these to set_error.
constexpr GLenum STACK_OVERFLOW = 0x0503;
constexpr GLenum STACK_UNDERFLOW = 0x0504;
}  // namespace glff_enum
