// The sprite pictures: the light flare and the two cloud puffs, soft light that ends in black.
#include <cmath>

#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

// Position relative to the centre, in radii (-1..1 across the picture).
void centred(int x, int y, int w, int h, float& dx, float& dy) {
    dx = (x + 0.5f - w / 2.0f) / (w / 2.0f);
    dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
}

}  // namespace

// A white-hot core in a warm halo, a faint blue ring and thin rays; fifty of
// these are added onto each other, so all but the core stays dim.
canvas paint_flare(typesetter&, int w, int h, int) {
    canvas c(w, h);
    const float px = w / 2.0f;  // pixels per radius, for ray widths
    c.fill([&](int x, int y) {
        float dx, dy;
        centred(x, y, w, h, dx, dy);
        float r = std::sqrt(dx * dx + dy * dy);
        float core = std::exp(-(r / 0.075f) * (r / 0.075f));
        float halo = 0.42f * std::exp(-(r / 0.2f) * (r / 0.2f)) + 0.09f * std::exp(-r / 0.3f);
        float ring = 0.085f * std::exp(-((r - 0.66f) / 0.035f) * ((r - 0.66f) / 0.035f));
        float along = std::pow(clamp01(1 - r), 3.0f);
        auto ray = [&](float dist_px, float width) { return std::exp(-(dist_px / width) * (dist_px / width)); };
        float rays = 0.5f * along * (ray(std::fabs(dy) * px, 1.0f) + ray(std::fabs(dx) * px, 1.0f)) +
                     0.2f * along * (ray(std::fabs(dx - dy) * px * 0.7071f, 0.8f) +
                                     ray(std::fabs(dx + dy) * px * 0.7071f, 0.8f));
        rgb light = rgb{1, 1, 1} * (core + rays) + rgb{1.0f, 0.88f, 0.7f} * halo + rgb{0.55f, 0.7f, 1.0f} * ring;
        return light * smoothstep(0.96f, 0.8f, r);
    });
    c.fade_edges(2);
    return c;
}

// Cloud puffs: billows of overlapping rounded lobes worn by noise, lit from
// above, fading to black well inside the picture. Variant 0 is a round heap,
// variant 1 a long wisp with a violet shade.
canvas paint_cloud(typesetter&, int w, int h, int variant) {
    struct lobe {
        float x, y, r;
    };
    static const lobe heap[] = {{0.0f, 0.08f, 0.42f},   {-0.3f, 0.16f, 0.3f},  {0.32f, 0.14f, 0.32f},
                                {-0.12f, -0.2f, 0.32f}, {0.2f, -0.24f, 0.26f}, {-0.5f, 0.3f, 0.2f},
                                {0.52f, 0.32f, 0.18f},  {0.0f, 0.38f, 0.3f}};
    static const lobe wisp[] = {{0.0f, 0.05f, 0.28f},  {-0.35f, 0.1f, 0.22f}, {0.36f, 0.0f, 0.24f},
                                {-0.62f, 0.16f, 0.14f}, {0.64f, 0.06f, 0.15f}, {0.12f, -0.14f, 0.2f},
                                {-0.18f, -0.1f, 0.16f}};
    const bool round = variant == 0;
    const lobe* lobes = round ? heap : wisp;
    const size_t count = round ? std::size(heap) : std::size(wisp);
    const uint32_t seed = round ? 11u : 23u;
    const rgb shadow = round ? rgb{0.42f, 0.5f, 0.68f} : rgb{0.5f, 0.38f, 0.66f};
    const rgb lit = round ? rgb{1.0f, 1.0f, 1.0f} : rgb{1.0f, 0.93f, 0.98f};
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float dx, dy;
        centred(x, y, w, h, dx, dy);
        float density = 0, height = 0;
        for (size_t i = 0; i < count; ++i) {
            float ex = (dx - lobes[i].x) / lobes[i].r, ey = (dy - lobes[i].y) / lobes[i].r;
            float d = clamp01(1 - (ex * ex + ey * ey));
            if (d > density) {
                density = d;
                height = std::sqrt(d) * std::max(0.0f, -ey * 0.5f + 0.5f);  // the lobe's upper side catches light
            }
        }
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float grain = round ? fbm(u, v, 4, 4, seed) : fbm(u, v * 3, 4, 4, seed);
        float body = smoothstep(0.05f, 0.75f, density * (0.45f + 0.75f * grain));
        float shade = clamp01(0.35f + 0.8f * height + 0.3f * (grain - 0.5f));
        float r = std::sqrt(dx * dx + dy * dy);
        return mix(shadow, lit, shade) * (body * smoothstep(0.96f, 0.75f, r));
    });
    c.fade_edges(3);
    return c;
}

}  // namespace pictures
