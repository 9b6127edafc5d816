// The sprite pictures: the light flare and the two cloud puffs, soft light that ends in black.
#include <cmath>

#include "tools/generators/pictures/pictures.h"

namespace pictures {

namespace {

// Position relative to the centre, in radii (-1..1 across the picture).
void centred(int x, int y, int w, int h, float& dx, float& dy) {
    dx = (x + 0.5f - w / 2.0f) / (w / 2.0f);
    dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
}

}  // namespace

// A light, as it should read however small the sprite is drawn: a white-hot
// core, a warm halo wide enough to glow across much of the sprite, a faint
// ring going from blue inside to red outside, and four soft rays. The show
// draws it without mipmaps, so nothing in it is a thin line: at a distance
// every feature still lands on some of the few texels sampled. Fifty of these
// are added onto each other and onto black, so all but the core stays dim.
canvas paint_flare(typesetter&, int w, int h, int) {
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float dx, dy;
        centred(x, y, w, h, dx, dy);
        const float r = std::sqrt(dx * dx + dy * dy);
        auto bell = [](float v, float width) { return std::exp(-(v / width) * (v / width)); };
        const float core = bell(r, 0.1f);
        const float halo = 0.75f * bell(r, 0.2f) + 0.35f * bell(r, 0.45f);
        const rgb ring = rgb{0.35f, 0.55f, 1.0f} * (0.08f * bell(r - 0.6f, 0.045f)) +
                         rgb{1.0f, 0.45f, 0.35f} * (0.07f * bell(r - 0.69f, 0.045f));
        const float along = std::pow(clamp01(1 - r), 2.0f);
        const float rays = 0.3f * along * (bell(dy, 0.045f) + bell(dx, 0.045f)) +
                           0.12f * along * (bell((dx - dy) * 0.7071f, 0.035f) + bell((dx + dy) * 0.7071f, 0.035f));
        const rgb light = rgb{1, 1, 1} * (core + rays) + rgb{1.0f, 0.84f, 0.62f} * halo + ring;
        return light * smoothstep(0.97f, 0.82f, r);
    });
    c.fade_edges(2);
    return c;
}

// Cloud puffs, moonlit from above: soft round lobes heaped one before the
// other, each gently shaded as a ball, so that a lobe stands out from the
// dusky belly of the one behind it; the cloud's upper edges catch a silver
// rim and its underside falls into shade. Edges are soft and worn by noise;
// outside the cloud the picture is black, since puffs are added onto each
// other. Variant 0 is a cumulus heap on a flat base, variant 1 a long violet
// wisp of flattened lobes.
canvas paint_cloud(typesetter&, int w, int h, int variant) {
    struct lobe {
        float x, y, r;  // centre and radius, in picture radii; y grows downwards
    };
    // Back to front: the crown first, the low front lobes last.
    static const lobe heap[] = {{-0.26f, -0.24f, 0.22f}, {0.08f, -0.28f, 0.25f}, {0.38f, -0.13f, 0.2f},
                                {-0.5f, -0.03f, 0.19f},  {-0.2f, 0.0f, 0.27f},   {0.22f, 0.0f, 0.27f},
                                {0.52f, 0.1f, 0.19f},    {-0.58f, 0.16f, 0.16f}, {-0.3f, 0.16f, 0.21f},
                                {0.02f, 0.14f, 0.25f},   {0.34f, 0.18f, 0.2f},   {0.67f, 0.22f, 0.12f}};
    static const lobe wisp[] = {{-0.05f, -0.08f, 0.26f}, {-0.38f, -0.02f, 0.24f}, {0.32f, -0.04f, 0.24f},
                                {-0.66f, 0.06f, 0.16f},  {0.64f, 0.04f, 0.17f},   {0.1f, -0.24f, 0.16f},
                                {-0.22f, 0.1f, 0.2f},    {0.16f, 0.1f, 0.21f},    {-0.5f, 0.14f, 0.14f},
                                {0.48f, 0.14f, 0.14f}};
    const bool heaped = variant == 0;
    const lobe* lobes = heaped ? heap : wisp;
    const size_t count = heaped ? std::size(heap) : std::size(wisp);
    const uint32_t seed = heaped ? 11u : 23u;
    const float squash = heaped ? 1.0f : 0.82f;  // the wisp's lobes are flattened and drawn out
    const float stretch = heaped ? 1.0f : 1.25f;
    const rgb shadow = heaped ? rgb{0.2f, 0.25f, 0.42f} : rgb{0.27f, 0.17f, 0.4f};
    const rgb lit = heaped ? rgb{0.92f, 0.94f, 1.0f} : rgb{0.95f, 0.84f, 1.0f};
    const rgb rim_light = heaped ? rgb{1.0f, 1.0f, 1.0f} : rgb{1.0f, 0.94f, 1.0f};
    // Moonlight from above, a little from the left and towards the viewer.
    const float lx = -0.3f, ly = -0.82f, lz = 0.48f;

    // How much of lobe i covers a point: soft, its edge worn by noise.
    auto coverage = [&](size_t i, float px, float py, float& dx, float& dy) {
        const lobe& l = lobes[i];
        dx = (px - l.x) / (l.r * stretch);
        dy = (py - l.y) / (l.r * squash);
        const float wear = fbm(px * 0.5f + 0.5f, py * 0.5f * stretch + 0.5f, 8, 3, seed) - 0.5f;
        float a = smoothstep(1.05f, 0.4f, std::sqrt(dx * dx + dy * dy) * (1 + 0.9f * wear));
        if (heaped) a *= smoothstep(0.38f, 0.26f, py);  // the flat base
        return a;
    };
    // The whole cloud's cover at a point.
    auto cloud = [&](float px, float py) {
        float clear = 1, dx, dy;
        for (size_t i = 0; i < count; ++i) clear *= 1 - coverage(i, px, py, dx, dy);
        return 1 - clear;
    };
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float px, py;
        centred(x, y, w, h, px, py);
        const float grain = fbm(px * 0.5f + 0.5f, py * 0.5f * stretch + 0.5f, 16, 3, seed + 7);
        rgb colour;
        for (size_t i = 0; i < count; ++i) {
            float dx, dy;
            const float a = coverage(i, px, py, dx, dy);
            if (a <= 0) continue;
            // A softened ball's normal, lit from above.
            const float nx = 0.75f * dx, ny = 0.75f * dy, nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            const float shade = 0.25f + 0.75f * clamp01(nx * lx + ny * ly + nz * lz);
            const rgb lobe_colour = mix(shadow, lit, shade) * (0.7f + 0.6f * grain);
            colour = colour * (1 - 0.85f * a) + lobe_colour * a;  // over what is behind, a little translucent
        }
        // Upper edges catch the moon; the underside, with cloud above and none below, is shaded.
        const float here = cloud(px, py);
        const float rim = clamp01((here - cloud(px, py - 0.07f)) * 2.5f);
        const float belly = clamp01((here - cloud(px, py + 0.1f)) * 1.5f);
        colour = colour * (1 - 0.45f * belly) + rim_light * (0.55f * rim * here);
        // Puffs heap up down the middle of the tunnel, where the greets pass:
        // each puff's own middle is kept dimmer than its rims, so the heap
        // stays a dusky ground the white names stand out from.
        const float r = std::sqrt(px * px + py * py);
        const float hollow = 1 - 0.45f * std::exp(-(px * px + py * py) / 0.18f);
        return colour * (0.85f * hollow * smoothstep(0.97f, 0.8f, r));
    });
    c.fade_edges(3);
    return c;
}

}  // namespace pictures
