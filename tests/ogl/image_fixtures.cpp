// Picture files for the image and texture tests.
#include "image_fixtures.h"

namespace fixtures {

namespace {

// Appends the low `bytes` bytes of v, lowest first: le(1078, 4) gives 0x36, 0x04, 0, 0.
std::string le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

}  // namespace

// Walks the chunk list from offset 8, just past the 8-byte signature, and splices `chunks` in at
// the start of the first chunk whose type is IDAT.
std::string insert_before_first_idat(const std::string& png, const std::string& chunks) {
    size_t pos = 8;
    // The loop stops once fewer than 12 bytes remain, so a file with no IDAT, or a length that
    // runs past the end, comes back unchanged.
    while (pos + 12 <= png.size()) {
        if (png.compare(pos + 4, 4, "IDAT") == 0) return png.substr(0, pos) + chunks + png.substr(pos);
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + pos);
        // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, so
        // the next one starts 12 + length bytes on.
        pos += 12 + (static_cast<size_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    }
    return png;
}

std::string make_bmp(const bmp_spec& spec, const std::vector<uint32_t>& palette, const std::vector<unsigned char>& data) {
    // The default offset counts the bytes written before the palette (a 14-byte file header plus
    // the 40-byte info header) and 4 per entry: 256 entries give 54 + 1024 = 1078. A given offset
    // is stored as is, even where it disagrees with where the data lands.
    const uint32_t offset = spec.data_offset >= 0 ? static_cast<uint32_t>(spec.data_offset)
                                                  : static_cast<uint32_t>(54 + 4 * palette.size());
    std::string s;
    s += le(spec.signature, 2);
    s += le(0, 4);  // file size, filled below
    s += le(0, 2) + le(0, 2);
    s += le(offset, 4);
    s += le(40, 4);
    s += le(static_cast<uint32_t>(spec.width), 4);
    s += le(static_cast<uint32_t>(spec.height), 4);
    s += le(1, 2);
    s += le(spec.bit_count, 2);
    s += le(spec.compression, 4);
    // The image size field is data.size() as given, padding included.
    s += le(static_cast<uint32_t>(data.size()), 4);
    s += le(2835, 4) + le(2835, 4);
    s += le(spec.colors_used, 4);
    s += le(0, 4);
    // 0x00RRGGBB as a little-endian word is stored blue, green, red, 0.
    for (uint32_t c : palette) s += le(c & 0xFFFFFF, 4);
    s.append(reinterpret_cast<const char*>(data.data()), data.size());
    // The total is known only after the data are appended, so the 4-byte size field at offset 2,
    // right after the signature, is patched last.
    const std::string size = le(static_cast<uint32_t>(s.size()), 4);
    s.replace(2, 4, size);
    return s;
}

std::vector<unsigned char> ramp(size_t n) {
    std::vector<unsigned char> v(n);
    // Values wrap at 256: i = 7 gives 259 + 1 = 260, stored as 4. The i / 7 term shifts the values
    // so they do not repeat every 256 bytes.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 37 + i / 7);
    return v;
}

namespace {

// The file with a chunk put in front of its first IDAT.
std::string with_chunk_before_data(const std::string& png, const std::string& chunk) {
    // Takes the first "IDAT" anywhere in the bytes and steps back over the 4-byte length in front
    // of it. No match, or a match within the first 4 bytes, leaves the file unchanged.
    const size_t idat = png.find("IDAT");
    return idat == std::string::npos || idat < 4 ? png : png.substr(0, idat - 4) + chunk + png.substr(idat - 4);
}

}  // namespace

named_bytes png_with_bad_data_crc() {
    // front() is the whole "rgb" file, the first kind pushed.
    std::string file = png_kinds().front().bytes;
    file[file.find("IEND") - 5] ^= 0x55;  // the last byte of the IDAT chunk before it
    return {"rgb_bad_data_crc", file};
}

std::vector<named_bytes> png_kinds() {
    struct kind {
        const char* name;
        int colour_type, depth, channels;
        bool interlaced;
        const char* trns;  // tRNS chunk data, or null
        size_t trns_size;
    };
    const kind kinds[] = {
        {"rgb", 2, 8, 3, false, nullptr, 0},
        {"rgba", 6, 8, 4, false, nullptr, 0},
        {"grey", 0, 8, 1, false, nullptr, 0},
        {"palette", 3, 8, 1, false, nullptr, 0},
        {"interlaced_rgb", 2, 8, 3, true, nullptr, 0},
        {"interlaced_palette", 3, 8, 1, true, nullptr, 0},
        {"rgb_trns", 2, 8, 3, false, "\0\0\0\x25\0\x4a", 6},  // the first pixel's colour made transparent
        {"grey_trns", 0, 8, 1, false, "\0\x25", 2},  // the second pixel's grey
        {"palette_trns", 3, 8, 1, false, "\x00\x40\x80\xc0", 4},
        {"grey_alpha_refused", 4, 8, 2, false, nullptr, 0},
        {"rgb16_refused", 2, 16, 6, false, nullptr, 0},
        {"grey16_refused", 0, 16, 2, false, nullptr, 0},
        {"palette4_refused", 3, 4, 1, false, nullptr, 0},
        {"grey1_refused", 0, 1, 1, false, nullptr, 0},
    };
    std::vector<unsigned char> palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                                       static_cast<unsigned char>(i * 3)});
    std::vector<named_bytes> out;
    for (const kind& k : kinds) {
        const int w = 13, h = 9;
        // Bits per row, rounded up to whole bytes: 13 palette pixels at 4 bits give (52 + 7) / 8 =
        // 7 bytes, and 13 RGB pixels at 8 bits give 39.
        const size_t row = (static_cast<size_t>(w) * k.channels * k.depth + 7) / 8;
        std::vector<unsigned char> rows = ramp(row * h);
        if (k.colour_type == 3 && k.depth == 8)
            for (auto& v : rows) v = static_cast<unsigned char>(v % 200);  // indices inside the palette
        std::vector<unsigned char> entries;
        // Palette kinds get 1 << depth entries of 3 bytes each: 256 entries (768 bytes) at depth
        // 8, 16 entries at depth 4.
        if (k.colour_type == 3) entries.assign(palette.begin(), palette.begin() + 3 * (1 << k.depth));
        std::string file = make_png(w, h, k.colour_type, k.depth, rows, entries, k.interlaced);
        if (k.trns) file = with_chunk_before_data(file, png_chunk("tRNS", std::string(k.trns, k.trns_size)));
        out.push_back({k.name, file});
        // Each kind yields two entries, the whole file and its first half, so the 14 kinds give 28
        // before the two non-pictures below.
        out.push_back({std::string(k.name) + "_cut_in_half", file.substr(0, file.size() / 2)});
    }
    out.push_back({"no_bytes", ""});
    out.push_back({"signature_only", "\x89PNG\r\n\x1a\n not a picture"});
    return out;
}

}  // namespace fixtures
