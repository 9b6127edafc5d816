// Scaling, labels and hashes of captured frames.
#include "capture/frame_image.h"

#include <algorithm>
#include <cstdio>

// Each output pixel averages the source block it covers, in all four channels, and the mean is
// truncated.
frame_image scale_down(const frame_image& src, int width, int height) {
    frame_image out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        // Block bounds come from integer division: 720 rows to 108 gives y = 0 rows 0 to 5 and y =
        // 1 rows 6 to 12, so blocks differ by one row; when enlarging, the max keeps every block
        // at least one row.
        const int y0 = y * src.height / height, y1 = std::max(y0 + 1, (y + 1) * src.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * src.width / width, x1 = std::max(x0 + 1, (x + 1) * src.width / width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4 + c];
            // n is the block's own size, so blocks of 6 and of 7 rows are each divided by their
            // own count.
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    return out;
}

void box_reduce(const uint8_t* src, int width, int height, int factor, uint8_t* dst) {
    const size_t src_row = static_cast<size_t>(width) * factor * 4;
    const unsigned n = static_cast<unsigned>(factor * factor);
    // Sums cover one output row at a time; s walks each of the factor source rows straight
    // through, factor pixels per output pixel.
    std::vector<unsigned> sums(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = 0; sy < factor; ++sy) {
            const uint8_t* s = src + (static_cast<size_t>(y) * factor + sy) * src_row;
            for (int x = 0; x < width; ++x)
                for (int sx = 0; sx < factor; ++sx, s += 4)
                    for (int c = 0; c < 4; ++c) sums[static_cast<size_t>(x) * 4 + c] += s[c];
        }
        uint8_t* d = dst + static_cast<size_t>(y) * width * 4;
        // Adding n / 2 rounds to nearest: with factor 2, a block summing to 510 gives (510 + 2) /
        // 4 = 128.
        for (size_t i = 0; i < sums.size(); ++i) d[i] = static_cast<uint8_t>((sums[i] + n / 2) / n);
    }
}

// Clipping is per pixel, so a source partly or wholly off the page copies only what lands inside;
// alpha is copied too.
void blit(frame_image& dst, const frame_image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.width) continue;
            for (int c = 0; c < 4; ++c)
                dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4 + c] =
                    src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4 + c];
        }
    }
}

namespace {
// 3 x 5 glyphs, one row per 3-bit value, top row first.
struct glyph {
    char c;
    uint8_t rows[5];
};
const glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'s', {0, 3, 6, 3, 6}}, {'-', {0, 0, 7, 0, 0}}, {' ', {0, 0, 0, 0, 0}},
};
}  // namespace

void draw_label(frame_image& dst, int x, int y, const std::string& text, int scale, uint8_t level) {
    // A character missing from the font draws nothing but still moves the pen by 4 * scale, three
    // glyph columns plus one of space.
    for (char ch : text) {
        const glyph* g = nullptr;
        for (const glyph& k : kFont)
            if (k.c == ch) g = &k;
        if (g) {
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b) {
                    // The mask 4 >> b tests column b, the left column first.
                    if (!(g->rows[r] & (4 >> b))) continue;
                    for (int py = 0; py < scale; ++py)
                        for (int px = 0; px < scale; ++px) {
                            const int dx = x + b * scale + px, dy = y + r * scale + py;
                            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
                            uint8_t* p = &dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4];
                            p[0] = p[1] = p[2] = level;
                            // Alpha becomes opaque whatever the page held there.
                            p[3] = 255;
                        }
                }
        }
        x += 4 * scale;
    }
}

uint64_t frame_hash(const frame_image& img) {
    uint64_t h = 1469598103934665603ULL;
    // Alpha bytes go into the hash too, so frames equal in colour but not in alpha compare
    // unequal.
    for (uint8_t b : img.rgba) {
        h ^= b;
        h *= 1099511628211ULL;
    }
    return h;
}
