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
        float core = std::exp(-(r / 0.13f) * (r / 0.13f));
        float halo = 0.45f * std::exp(-(r / 0.26f) * (r / 0.26f)) + 0.08f * std::exp(-r / 0.3f);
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

// Cloud puffs: soft lobes melted together and worn by noise, lit from above
// (denser cloud overhead casts shade), fading to black well inside the picture.
// Variant 0 is a cumulus heap with a flat base, variant 1 a long violet wisp.
canvas paint_cloud(typesetter&, int w, int h, int variant) {
    struct lobe {
        float x, y, r;
    };
    static const lobe heap[] = {{0.0f, 0.0f, 0.36f},   {-0.32f, 0.12f, 0.28f}, {0.34f, 0.1f, 0.3f},
                                {-0.1f, -0.28f, 0.26f}, {0.2f, -0.22f, 0.24f}, {-0.55f, 0.26f, 0.18f},
                                {0.56f, 0.26f, 0.17f},  {0.0f, 0.26f, 0.3f}};
    static const lobe wisp[] = {{0.0f, 0.04f, 0.32f},   {-0.36f, 0.1f, 0.28f},  {0.38f, 0.0f, 0.3f},
                                {-0.66f, 0.16f, 0.2f},  {0.68f, 0.04f, 0.19f},  {0.14f, -0.16f, 0.22f},
                                {-0.18f, -0.1f, 0.2f},  {0.2f, 0.22f, 0.2f},    {-0.4f, 0.3f, 0.16f}};
    const bool heaped = variant == 0;
    const lobe* lobes = heaped ? heap : wisp;
    const size_t count = heaped ? std::size(heap) : std::size(wisp);
    const uint32_t seed = heaped ? 11u : 23u;
    const float stretch = heaped ? 1.0f : 2.0f;  // the wisp's noise is drawn out sideways
    const rgb shadow = heaped ? rgb{0.38f, 0.45f, 0.62f} : rgb{0.45f, 0.34f, 0.62f};
    const rgb lit = heaped ? rgb{1.0f, 1.0f, 1.0f} : rgb{1.0f, 0.92f, 0.97f};
    auto density = [&](float dx, float dy) {
        float d = 0;
        for (size_t i = 0; i < count; ++i) {
            float ex = (dx - lobes[i].x) / lobes[i].r, ey = (dy - lobes[i].y) / lobes[i].r;
            d += std::exp(-(ex * ex + ey * ey) * 1.6f);
        }
        float u = dx * 0.5f + 0.5f, v = dy * 0.5f + 0.5f;
        // Billows: fine noise eats into the edge, coarse noise into the whole.
        d = 1 - std::exp(-d * (0.5f + 0.9f * fbm(u, v * stretch, 4, 3, seed)));
        d += (heaped ? 0.55f : 0.35f) * (fbm(u, v * stretch, 12, 3, seed + 3) - 0.5f);
        if (heaped) d *= smoothstep(0.5f, 0.36f, dy);  // cumulus sit on a flat base
        return d;
    };
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float dx, dy;
        centred(x, y, w, h, dx, dy);
        float d = density(dx, dy);
        float body = smoothstep(0.22f, 0.6f, d);
        if (body <= 0) return rgb{};
        // Light comes from above: cloud overhead shades, the sunny rims of billows glow.
        float above = clamp01(density(dx, dy - 0.1f)) + 0.6f * clamp01(density(dx, dy - 0.22f));
        float rim = clamp01((d - density(dx, dy - 0.04f)) * 4);
        float shade = clamp01(1.05f - 0.42f * above + 0.5f * rim);
        float r = std::sqrt(dx * dx + dy * dy);
        return mix(shadow, lit, shade) * (body * smoothstep(0.96f, 0.75f, r));
    });
    c.fade_edges(3);
    return c;
}

}  // namespace pictures
