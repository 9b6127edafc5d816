// libFuzzer target: arbitrary bytes through the PNG reader's byte entry, and
// the row flip that runs before every upload on what it produced.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ogl/image.h"
#include "ogl/png_chunks.h"

// Pictures up to 64 KiB: above that a read only allocates and touches more
// memory along the same code paths, and a small file declaring a huge picture
// would otherwise cost up to 64 MiB per run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_image_byte_cap(64 * 1024);
    return 0;
}

// Mutations break chunk CRCs, and both decoders refuse a critical chunk with a
// wrong one before decoding anything: inputs of even size get every whole
// chunk's CRC mended, so the fuzzer reaches the decoding behind the check;
// odd sizes keep the check itself in play.
std::vector<uint8_t> with_mended_crcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t pos = 8;
    while (size >= 12 && pos <= size - 12) {
        const uint32_t length = png_be32(&bytes[pos]);
        if (length > size - pos - 12) break;
        const uint32_t crc = png_chunk_crc(&bytes[pos + 4], 4 + static_cast<size_t>(length));
        for (int k = 0; k < 4; ++k) bytes[pos + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        pos += 12 + static_cast<size_t>(length);
    }
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t input_size) {
    std::vector<uint8_t> mended;
    const uint8_t* data = input;
    size_t size = input_size;
    if (input_size % 2 == 0) {
        mended = with_mended_crcs(input, input_size);
        data = mended.data();
    }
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
