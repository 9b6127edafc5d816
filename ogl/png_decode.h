// The PNG decoder behind load_png_bytes, one back end per build: libpng on the
// desktop (ogl/png_libpng.cpp), stb_image in the browser (ogl/png_stb.cpp).
// Both give the same result for the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>

struct ogl_image;

// Decodes an 8-bit PNG: palette -> OGL_IMAGE_INDEXED with its palette, grey ->
// OGL_IMAGE_GREY, RGB -> OGL_IMAGE_RGBA with alpha 255 (a tRNS chunk is not
// applied), RGBA -> OGL_IMAGE_RGBA; rows top first, bits 8. Any other depth or
// colour type, a broken file or one over image_byte_cap() (ogl/image.h) gives 0, possibly with
// fields set, which the caller clears. Never reads outside [data, data + size).
int decode_png_bytes(ogl_image* image, const unsigned char* data, size_t size);
