// Pixel operations of the picture generator: blurs, shapes, noise, packing and PNG files.
#include "tools/generators/pictures/raster.h"

#include <png.h>

#include <cstdio>

namespace pictures {

// t is clamped and scaled to the stops - 1 segments between stops. The index is capped at size -
// 2, so t = 1 lands at the end of the last segment with fraction 1. Example with three stops and t
// = 0.75: f = 1.5, i = 1, halfway between stops 1 and 2.
rgb gradient(const std::vector<rgb>& stops, float t) {
    if (stops.empty()) return {};
    if (stops.size() == 1) return stops[0];
    float f = clamp01(t) * static_cast<float>(stops.size() - 1);
    size_t i = std::min(static_cast<size_t>(f), stops.size() - 2);
    return mix(stops[i], stops[i + 1], f - static_cast<float>(i));
}

namespace {

// One box pass along rows (dx = 1) or columns, radius r, zero or wrapped outside.
void box_pass(const mask& src, mask& dst, int r, bool rows, bool wrap) {
    // This is a running-sum box filter. The window is summed once around position 0, then each
    // step adds the sample entering on the right and drops the one leaving on the left. Cost is
    // constant per pixel whatever the radius.
    int len = rows ? src.w : src.h, lines = rows ? src.h : src.w;
    // The window is 2r + 1 wide. Example: r = 2 averages 5 samples.
    float norm = 1.0f / static_cast<float>(2 * r + 1);
    std::vector<float> line(static_cast<size_t>(len));
    for (int l = 0; l < lines; ++l) {
        auto sample = [&](int i) -> float {
            // With wrap, indices are taken modulo the line, so even a radius longer than the line
            // stays in range. Without wrap, samples beyond the edge count as 0, which darkens the
            // borders.
            if (wrap) i = ((i % len) + len) % len;
            else if (i < 0 || i >= len) return 0.0f;
            return rows ? src.v[static_cast<size_t>(l) * src.w + i] : src.v[static_cast<size_t>(i) * src.w + l];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += sample(i);
        for (int i = 0; i < len; ++i) {
            line[static_cast<size_t>(i)] = sum * norm;
            sum += sample(i + r + 1) - sample(i - r);
        }
        for (int i = 0; i < len; ++i) {
            float& d = rows ? dst.v[static_cast<size_t>(l) * dst.w + i] : dst.v[static_cast<size_t>(i) * dst.w + l];
            d = line[static_cast<size_t>(i)];
        }
    }
}

}  // namespace

// Three horizontal and vertical pass pairs approximate a Gaussian. Mask a ends up holding the
// result and b is scratch. A radius of 0 or less returns the input unchanged.
mask blur(const mask& m, int radius, bool wrap) {
    if (radius <= 0) return m;
    mask a = m, b(m.w, m.h);
    for (int pass = 0; pass < 3; ++pass) {
        box_pass(a, b, radius, true, wrap);
        box_pass(b, a, radius, false, wrap);
    }
    return a;
}

mask grow(const mask& m, int radius) {
    std::vector<std::pair<int, int>> disc;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius + radius) disc.emplace_back(dx, dy);
    mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            // Taking the maximum over the disc dilates the shape. get reads 0 outside the mask,
            // and grey edge values move outward intact.
            for (auto [dx, dy] : disc) best = std::max(best, m.get(x + dx, y + dy));
            out.at(x, y) = best;
        }
    return out;
}

void stamp(mask& dst, const mask& src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy)
        for (int sx = 0; sx < src.w; ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h) continue;
            float& d = dst.at(dx, dy);
            // Clipped to dst. Overlapping stamps keep the larger coverage instead of adding up.
            d = std::max(d, src.v[static_cast<size_t>(sy) * src.w + sx]);
        }
}

mask cut(const mask& a, const mask& b) {
    mask out(a.w, a.h);
    // Indexes b by a's pixel positions, so b must have at least as many pixels as a.
    for (size_t i = 0; i < a.v.size(); ++i) out.v[i] = std::max(0.0f, a.v[i] - b.v[i]);
    return out;
}

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    float len2 = vx * vx + vy * vy;
    // t is the projection of p onto the segment, clamped to its ends. A zero-length segment gives
    // the plain distance to a.
    float t = len2 > 0 ? clamp01((wx * vx + wy * vy) / len2) : 0.0f;
    float dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

void paint_stroke(mask& m, float ax, float ay, float bx, float by, float ra, float rb, bool wrap) {
    // The bounding box is padded by the larger radius. The distance subtracts a radius
    // interpolated at the same projection, so the stroke tapers from ra to rb.
    float r = std::max(ra, rb);
    float vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    paint(
        m, std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r,
        [&](float x, float y) {
            float t = len2 > 0 ? clamp01(((x - ax) * vx + (y - ay) * vy) / len2) : 0.0f;
            return segment_distance(x, y, ax, ay, bx, by) - lerp(ra, rb, t);
        },
        wrap);
}

void paint_rect(mask& m, float x0, float y0, float x1, float y1, float corner) {
    // Rounded-box distance: the half extents shrink by corner, the distance is measured to that
    // inner box, and corner is subtracted back. Outside, the Euclidean term rounds the corners.
    // Inside, the negative max gives the depth to the nearest side.
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - corner, hy = (y1 - y0) / 2 - corner;
    paint(m, x0, y0, x1, y1, [&](float x, float y) {
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - corner;
    });
}

void canvas::fade_edges(int margin) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // d is the distance to the nearest edge, so edge pixels go fully black. Example with
            // margin 8: a pixel 4 in is scaled by smoothstep(0, 8, 4) = 0.5.
            int d = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            if (d < margin) at(x, y) = at(x, y) * smoothstep(0.0f, static_cast<float>(margin), static_cast<float>(d));
        }
}

float hash01(int x, int y, uint32_t seed) {
    // Mixes the coordinates and the seed into 32 bits. Equal inputs always give the same value.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The low 24 bits divided by 2^24 - 1 give a value in 0..1, both ends included.
    return static_cast<float>(h & 0xffffffu) / 16777215.0f;
}

float noise(float u, float v, int period, uint32_t seed) {
    // u and v are first wrapped into the unit square, then spread over period lattice cells.
    float x = (u - std::floor(u)) * static_cast<float>(period), y = (v - std::floor(v)) * static_cast<float>(period);
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Lattice indices are taken modulo period, so the last cell blends into cell 0 and the noise
    // tiles seamlessly across the unit square.
    auto at = [&](int ix, int iy) { return hash01(ix % period, iy % period, seed); };
    return lerp(lerp(at(x0, y0), at(x0 + 1, y0), fx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

float fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the lattice period, keeping the tiling. The offset seed makes the
        // octaves differ.
        sum += noise(u, v, period << o, seed + static_cast<uint32_t>(o) * 101u) * amp;
        total += amp;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1. Example with 3 octaves: weights 1,
    // 0.5 and 0.25, divided by 1.75.
    return sum / total;
}

std::vector<uint8_t> to_rgb8(const canvas& c, bool dither5) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> out(static_cast<size_t>(c.w) * c.h * 3);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const rgb& p = c.at(x, y);
            float ch[3] = {p.r, p.g, p.b};
            for (int k = 0; k < 3; ++k) {
                float v = clamp01(ch[k]);
                int byte;
                if (dither5) {
                    // The 4 x 4 Bayer threshold (b + 0.5) / 16 lies strictly between 0 and 1
                    // before truncation to 0..31. Example: v = 0.5 gives 15.5 plus the threshold,
                    // so half the pixels of each 4 x 4 block become 16 and half 15. For v = 0 the
                    // sum stays below 1, so black stays 0.
                    int q = std::min(31, static_cast<int>(v * 31.0f + (static_cast<float>(bayer[y & 3][x & 3]) + 0.5f) / 16.0f));
                    // Widens 5 bits to 8 by repeating the top bits: 31 becomes 255 and 0 stays 0.
                    byte = (q << 3) | (q >> 2);
                } else {
                    byte = static_cast<int>(v * 255.0f + 0.5f);
                }
                out[(static_cast<size_t>(y) * c.w + x) * 3 + k] = static_cast<uint8_t>(byte);
            }
        }
    return out;
}

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb8) {
    // Checked before fopen, so bad input leaves no file behind.
    if (w <= 0 || h <= 0 || rgb8.size() != static_cast<size_t>(w) * h * 3) {
        std::fprintf(stderr, "make_pictures: bad picture size for %s\n", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back to this setjmp on any later error. That branch frees the structs and
    // closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "make_pictures: libpng failed on %s\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, rgb8.data() + static_cast<size_t>(y) * w * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered writes may only fail when flushed, so the close result decides success.
    bool ok = std::fclose(f) == 0;
    if (!ok) std::fprintf(stderr, "make_pictures: cannot finish %s\n", path.c_str());
    return ok;
}

}  // namespace pictures
