// The chunk layer of PNG files, shared by the decoders that check a file's
// chunks themselves before handing it on (stb_image, WIC), so that they
// refuse what libpng refuses.
#pragma once
#include <cstddef>
#include <cstdint>

// The big-endian 32-bit number at p.
uint32_t png_be32(const unsigned char* p);
// The CRC-32 of PNG chunks (ISO 3309) over n bytes: a chunk's type and data.
uint32_t png_chunk_crc(const unsigned char* p, size_t n);
// The chunk at `chunk` (its length field; all 12 + length bytes readable):
// false when it is critical (upper-case first letter of its type) and its CRC
// does not match, which libpng refuses; ancillary chunks libpng only warns on.
bool png_chunk_crc_acceptable(const unsigned char* chunk, uint32_t length);
