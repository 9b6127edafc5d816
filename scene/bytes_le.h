// Little-endian, unaligned reads of the numbers stored in 3D Studio files.
// The caller has checked that the bytes lie inside its buffer.
#pragma once
#include <cstdint>
#include <cstring>

namespace bytes_le {

inline uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t i32(const unsigned char* p) {
    const uint32_t v = u32(p);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

inline float f32(const unsigned char* p) {
    const uint32_t v = u32(p);
    float out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

}  // namespace bytes_le
