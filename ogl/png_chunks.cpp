// The chunk layer of PNG files: numbers and CRCs.
#include "ogl/png_chunks.h"

#include <array>

// Most significant byte first: the bytes 00 00 01 02 give 258.
uint32_t png_be32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t png_chunk_crc(const unsigned char* p, size_t n) {
    // Built once, at the first call: entry i is byte i run through eight shifts of the reflected
    // CRC-32 polynomial.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool png_chunk_crc_acceptable(const unsigned char* chunk, uint32_t length) {
    const unsigned char* type = chunk + 4;
    const bool critical = (type[0] & 0x20) == 0;
    // Bit 0x20 of the first type byte is clear for upper-case letters; the CRC covers type and
    // data and is stored right after them.
    return !critical || png_chunk_crc(type, 4 + static_cast<size_t>(length)) == png_be32(type + 4 + length);
}
