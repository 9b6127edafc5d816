// Float canvases, coverage masks, shape painters, tiling noise and PNG output for the picture generator.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

struct rgb {
    float r = 0, g = 0, b = 0;
};
inline rgb operator+(rgb a, rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline rgb operator*(rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline rgb operator*(rgb a, rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline rgb mix(rgb a, rgb b, float t) { return a * (1 - t) + b * t; }
// 0 at edge0, 1 at edge1 (either order), smooth in between.
inline float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
// Colour along a gradient of evenly spaced stops, t in 0..1.
rgb gradient(const std::vector<rgb>& stops, float t);

// Coverage (0..1) per pixel; row 0 is the top of the picture. Reads outside give 0.
struct mask {
    int w = 0, h = 0;
    std::vector<float> v;
    mask() = default;
    mask(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height, 0.0f) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    float get(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[static_cast<size_t>(y) * w + x];
    }
};

// Gaussian-like blur by three box passes of the given radius; wrap = tileable.
mask blur(const mask& m, int radius, bool wrap = false);
// Grows the shape by a disc of the given radius (keeps anti-aliased edges).
mask grow(const mask& m, int radius);
// Copies src into dst at (x, y) keeping the larger coverage.
void stamp(mask& dst, const mask& src, int x, int y);
// a - b, clamped at 0.
mask cut(const mask& a, const mask& b);

// Visits the pixels of a shape given by its signed distance (pixels, negative
// inside) over a bounding box, with their anti-aliased coverage. With wrap the
// shape repeats across the edges of a w x h picture, so the picture tiles.
template <class Sdf, class Visit>
void visit_shape(int w, int h, float x0, float y0, float x1, float y1, Sdf sdf, bool wrap, Visit visit) {
    int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
    int ix1 = static_cast<int>(std::ceil(x1)) + 1, iy1 = static_cast<int>(std::ceil(y1)) + 1;
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            int tx = x, ty = y;
            if (wrap) {
                tx = ((x % w) + w) % w;
                ty = ((y % h) + h) % h;
            } else if (x < 0 || y < 0 || x >= w || y >= h) {
                continue;
            }
            float c = clamp01(0.5f - sdf(x + 0.5f, y + 0.5f));
            if (c > 0) visit(tx, ty, c, x, y);
        }
    }
}

// Paints a shape into a mask, keeping the larger coverage.
template <class Sdf>
void paint(mask& m, float x0, float y0, float x1, float y1, Sdf sdf, bool wrap = false) {
    visit_shape(m.w, m.h, x0, y0, x1, y1, sdf, wrap, [&](int tx, int ty, float c, int, int) {
        float& d = m.at(tx, ty);
        d = std::max(d, c);
    });
}
// Distance from p to the segment a-b.
float segment_distance(float px, float py, float ax, float ay, float bx, float by);
// A stroke of round ends from (ax, ay) to (bx, by), radius ra at a and rb at b.
void paint_stroke(mask& m, float ax, float ay, float bx, float by, float ra, float rb, bool wrap = false);
void paint_rect(mask& m, float x0, float y0, float x1, float y1, float corner = 0);

// Colour pixels, row 0 at the top.
struct canvas {
    int w = 0, h = 0;
    std::vector<rgb> px;
    canvas() = default;
    canvas(int width, int height, rgb fill = {}) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    rgb& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const rgb& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Fills every pixel from a function of its position.
    template <class F>
    void fill(F colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = colour(x, y);
    }
    // Lays colour over the picture with the mask as opacity.
    template <class F>
    void over(const mask& m, F colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float a = m.get(x, y);
                if (a > 0) at(x, y) = mix(at(x, y), colour(x, y), a);
            }
    }
    void over(const mask& m, rgb colour) {
        over(m, [&](int, int) { return colour; });
    }
    // Adds light, weighted by the mask.
    template <class F>
    void add(const mask& m, F colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float a = m.get(x, y);
                if (a > 0) at(x, y) = at(x, y) + colour(x, y) * a;
            }
    }
    void add(const mask& m, rgb colour) {
        add(m, [&](int, int) { return colour; });
    }
    // Darkens to black within the given distance of the picture's edges.
    void fade_edges(int margin);
};

// Paints a shape straight onto a canvas; colour(x, y) gets the unwrapped position.
template <class Sdf, class F>
void draw(canvas& cv, float x0, float y0, float x1, float y1, Sdf sdf, F colour, bool wrap = false) {
    visit_shape(cv.w, cv.h, x0, y0, x1, y1, sdf, wrap, [&](int tx, int ty, float c, int x, int y) {
        cv.at(tx, ty) = mix(cv.at(tx, ty), colour(x, y), c);
    });
}

// Tiling value noise in 0..1: period lattice cells across the unit square,
// sampled at (u, v) in the unit square (values outside wrap).
float noise(float u, float v, int period, uint32_t seed);
// Sum of octaves of noise, period doubling per octave, normalised to 0..1.
float fbm(float u, float v, int period, int octaves, uint32_t seed);
// A deterministic hash of integers to 0..1.
float hash01(int x, int y, uint32_t seed);

// Packs a canvas as 8-bit RGB. With dither5 the values are ordered-dithered to
// the 32 levels per channel the show's 16-bit textures keep, so soft gradients
// stay smooth on screen; black stays black either way.
std::vector<uint8_t> to_rgb8(const canvas& c, bool dither5);
// Writes 8-bit RGB rows (top row first) as a PNG; false with a log line on failure.
bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb8);

}  // namespace pictures
