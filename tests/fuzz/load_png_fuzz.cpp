// libFuzzer target: arbitrary bytes through the PNG reader's byte entry, and
// the row flip that runs before every upload on what it produced.
#include <cstddef>
#include <cstdint>

#include "ogl/image.h"

// Pictures up to 64 KiB: above that a read only allocates and touches more
// memory along the same code paths, and a small file declaring a huge picture
// would otherwise cost up to 64 MiB per run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_image_byte_cap(64 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ogl_image image;
    if (load_png_bytes(&image, data, size)) {
        // A successful read must describe its own buffer: touching every byte
        // lets the address sanitizer check the size it claims.
        const size_t bytes = static_cast<size_t>(image.width) * image.height * image_bytes_per_pixel(image.type);
        volatile unsigned char sink = 0;
        for (size_t i = 0; i < bytes; ++i) sink = sink ^ image.pixels[i];
        flip_rows(&image);
    } else if (image.pixels || image.palette || image.type != OGL_IMAGE_NONE) {
        __builtin_trap();  // a failed read leaves nothing behind
    }
    return 0;
}
