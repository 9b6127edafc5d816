// The scene textures: tiling mid-bright surfaces mapped on the scene's meshes, each after its name.
#include <cmath>

#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

constexpr float pi = 3.14159265358979f;

// A ground of two colours blotched by tiling noise.
canvas mottled(int w, int h, rgb a, rgb b, int period, int octaves, uint32_t seed) {
    canvas c(w, h);
    c.fill([&](int x, int y) { return mix(a, b, fbm((x + 0.5f) / w, (y + 0.5f) / h, period, octaves, seed)); });
    return c;
}

// A wire hanging from (from_x, y_fixed) to the same height span pixels on.
float hanging(float x, float from_x, float span, float y_fixed, float sag) {
    float s = std::sin(pi * (x - from_x) / span);
    return y_fixed + sag * s * s;
}

// Paints a hanging wire as a chain of short strokes, wrapping across the picture.
void paint_wire(mask& m, float from_x, float span, float y_fixed, float sag, float radius) {
    for (int i = 0; i < 32; ++i) {
        float a = from_x + span * i / 32.0f, b = from_x + span * (i + 1) / 32.0f;
        paint_stroke(m, a, hanging(a, from_x, span, y_fixed, sag), b, hanging(b, from_x, span, y_fixed, sag), radius,
                     radius, true);
    }
}

// Power lines: a lattice pylon against a pale sky, its wires sagging off to the
// next pylon one picture-width along.
canvas elektrik(typesetter&, int w, int h) {
    const float k = w / 256.0f;
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float sky = 0.5f + 0.5f * std::cos(2 * pi * v);
        rgb base = mix(rgb{0.66f, 0.74f, 0.84f}, rgb{0.82f, 0.88f, 0.97f}, sky);
        float cloud = smoothstep(0.45f, 0.8f, fbm(u, v, 4, 5, 3));
        return mix(base, rgb{0.97f, 0.97f, 0.98f}, cloud * 0.8f);
    });
    mask steel(w, h), lines(w, h);
    const float cx = w / 2.0f, top = 18 * k, foot = static_cast<float>(h), spread_top = 9 * k, spread_foot = 52 * k;
    auto leg_x = [&](float y, float side) { return cx + side * lerp(spread_top, spread_foot, (y - top) / (foot - top)); };
    for (float side : {-1.0f, 1.0f}) paint_stroke(steel, leg_x(top, side), top, leg_x(foot, side), foot, 2.0f * k, 3.2f * k);
    // Cross bracing between the legs, panel by panel.
    for (float y = top + 10 * k; y < foot - 4 * k; y += 26 * k) {
        float y2 = std::min(foot, y + 26 * k);
        paint_stroke(steel, leg_x(y, -1), y, leg_x(y2, 1), y2, 1.0f * k, 1.0f * k);
        paint_stroke(steel, leg_x(y, 1), y, leg_x(y2, -1), y2, 1.0f * k, 1.0f * k);
        paint_stroke(steel, leg_x(y, -1), y, leg_x(y, 1), y, 1.1f * k, 1.1f * k);
    }
    // Cross arms with hanging insulators; each tip carries a wire.
    const float arms[][2] = {{54, 64}, {100, 52}};  // height, half reach
    for (const auto& arm : arms) {
        float y = arm[0] * k, reach = arm[1] * k;
        paint_stroke(steel, cx - reach, y, cx + reach, y, 1.6f * k, 1.6f * k);
        paint_stroke(steel, leg_x(y + 12 * k, -1), y + 12 * k, cx - reach, y, 1.0f * k, 1.0f * k);
        paint_stroke(steel, leg_x(y + 12 * k, 1), y + 12 * k, cx + reach, y, 1.0f * k, 1.0f * k);
        for (float side : {-1.0f, 1.0f}) {
            float tip = cx + side * reach;
            paint_stroke(steel, tip, y, tip, y + 12 * k, 1.6f * k, 1.6f * k);
        }
        // From this pylon's right tip to the next pylon's left tip.
        paint_wire(lines, cx + reach, w - 2 * reach, y + 12 * k, 30 * k, 0.9f * k);
    }
    paint_wire(lines, cx, static_cast<float>(w), top, 26 * k, 0.7f * k);  // earth wire from peak to peak
    c.over(lines, rgb{0.2f, 0.21f, 0.25f});
    c.over(steel, [&](int x, int) { return mix(rgb{0.28f, 0.3f, 0.34f}, rgb{0.52f, 0.55f, 0.6f}, x < cx ? 0.2f : 0.8f); });
    return c;
}

// A "FOR SALE" board: cream panel, red frame and lettering, a telephone line.
canvas forsale(typesetter& type, int w, int h) {
    const float k = w / 256.0f;
    canvas c = mottled(w, h, rgb{0.84f, 0.81f, 0.72f}, rgb{0.95f, 0.92f, 0.82f}, 8, 4, 5);
    mask frame(w, h), inner(w, h);
    paint_rect(frame, 6 * k, 6 * k, w - 6 * k, h - 6 * k, 10 * k);
    paint_rect(inner, 18 * k, 18 * k, w - 18 * k, h - 18 * k, 4 * k);
    const rgb red{0.82f, 0.1f, 0.08f};
    c.over(cut(frame, inner), red);
    mask letters(w, h);
    const char* lines[2] = {"FOR", "SALE"};
    const float baselines[2] = {108 * k, 188 * k};
    for (int i = 0; i < 2; ++i) {
        text_run run = type.render({font_sans_bold, 76 * k, 82 * k, 2 * k}, lines[i]);
        stamp(letters, run.ink, (w - run.ink.w) / 2, static_cast<int>(baselines[i]) - run.baseline_y);
    }
    text_run phone = type.render({font_sans_bold, 17 * k, 17 * k, 0.5f * k}, "tel. 0190 555 123");
    stamp(letters, phone.ink, (w - phone.ink.w) / 2, static_cast<int>(222 * k) - phone.baseline_y);
    c.over(letters, red);
    return c;
}

// A town house front: ochre plaster, a cornice to each storey, two windows each
// with white frames, cross bars, sky-lit panes and stone sills.
canvas mesto(typesetter&, int w, int h) {
    const float k = w / 256.0f;
    canvas c = mottled(w, h, rgb{0.74f, 0.6f, 0.4f}, rgb{0.93f, 0.76f, 0.51f}, 8, 5, 7);
    mask stone(w, h), shadow(w, h), frames(w, h), panes(w, h);
    const float storey = h / 2.0f;
    for (int s = 0; s < 2; ++s) {
        float y0 = s * storey;
        paint_rect(stone, -2, y0, static_cast<float>(w) + 2, y0 + 9 * k);
        paint_rect(shadow, -2, y0 + 9 * k, static_cast<float>(w) + 2, y0 + 13 * k);
        for (float wx : {34.0f, 162.0f}) {
            float x0 = wx * k, x1 = x0 + 60 * k, top = y0 + 28 * k, bottom = y0 + 106 * k;
            paint_rect(shadow, x0 - 2 * k, top - 2 * k, x1 + 5 * k, bottom + 12 * k);
            paint_rect(stone, x0 - 6 * k, top - 8 * k, x1 + 6 * k, top - 2 * k);  // lintel
            paint_rect(stone, x0 - 6 * k, bottom + 2 * k, x1 + 6 * k, bottom + 9 * k, 1 * k);  // sill
            paint_rect(frames, x0, top, x1, bottom + 2 * k);
            paint_rect(panes, x0 + 5 * k, top + 5 * k, x1 - 5 * k, bottom - 3 * k);
        }
    }
    c.over(shadow, rgb{0.55f, 0.42f, 0.28f});
    c.over(stone, rgb{0.86f, 0.84f, 0.78f});
    c.over(frames, rgb{0.96f, 0.95f, 0.9f});
    c.over(panes, [&](int x, int y) {
        float t = std::fmod((x + y) / (90.0f * k), 1.0f);
        float shine = smoothstep(0.35f, 0.5f, t) * smoothstep(0.68f, 0.5f, t);
        float ly = std::fmod(static_cast<float>(y), storey) / storey;
        return mix(rgb{0.3f, 0.42f, 0.58f}, rgb{0.62f, 0.74f, 0.88f}, 1 - ly) + rgb{0.25f, 0.25f, 0.25f} * shine;
    });
    mask bars(w, h);
    for (int s = 0; s < 2; ++s)
        for (float wx : {34.0f, 162.0f}) {
            float x0 = wx * k, y0 = s * storey + 28 * k;
            paint_rect(bars, x0 + 28 * k, y0, x0 + 32 * k, y0 + 78 * k);
            paint_rect(bars, x0, y0 + 30 * k, x0 + 60 * k, y0 + 34 * k);
        }
    c.over(bars, rgb{0.96f, 0.95f, 0.9f});
    return c;
}

// Blossoms: five-petalled flowers, pink at the heart and white at the tips,
// strewn over leaves.
canvas okvetie(typesetter&, int w, int h) {
    const float k = w / 256.0f;
    canvas c = mottled(w, h, rgb{0.2f, 0.42f, 0.16f}, rgb{0.5f, 0.74f, 0.3f}, 6, 5, 13);
    for (int i = 0; i < 16; ++i) {
        float fx = hash01(i, 0, 41) * w, fy = hash01(i, 1, 41) * h;
        float radius = (20 + 14 * hash01(i, 2, 41)) * k, turn = hash01(i, 3, 41) * 2 * pi;
        auto petals = [&](float x, float y) {
            float dx = x - fx, dy = y - fy, r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx) + turn;
            float edge = radius * (0.5f + 0.5f * std::pow(std::fabs(std::cos(2.5f * a)), 0.6f));
            return (r - edge) * 0.8f;
        };
        draw(
            c, fx - radius, fy - radius, fx + radius, fy + radius, petals,
            [&](int x, int y) {
                float dx = x - fx, dy = y - fy, r = std::sqrt(dx * dx + dy * dy) / radius;
                return mix(rgb{0.95f, 0.45f, 0.62f}, rgb{1.0f, 0.95f, 0.97f}, smoothstep(0.15f, 0.75f, r));
            },
            true);
        draw(
            c, fx - radius, fy - radius, fx + radius, fy + radius,
            [&](float x, float y) { return std::sqrt((x - fx) * (x - fx) + (y - fy) * (y - fy)) - radius * 0.2f; },
            [&](int, int) { return rgb{1.0f, 0.82f, 0.2f}; }, true);
    }
    return c;
}

// Lamp light: a warm globe with a white-hot heart and soft rays over amber dusk.
canvas svetlo(typesetter&, int w, int h) {
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy) * 2;
        float a = std::atan2(dy, dx);
        float base_n = fbm(u, v, 4, 4, 17);
        rgb base = mix(rgb{0.42f, 0.27f, 0.12f}, rgb{0.58f, 0.4f, 0.18f}, base_n);
        float glow = std::exp(-r * 2.2f);
        float rays = 0.12f * std::pow(0.5f + 0.5f * std::cos(a * 12), 4.0f) * clamp01(1 - r);
        float core = std::exp(-(r / 0.22f) * (r / 0.22f));
        return base * (1 - 0.5f * glow) + rgb{1.0f, 0.8f, 0.45f} * (glow + rays) + rgb{1.0f, 1.0f, 0.92f} * core;
    });
    return c;
}

// Rods: polished cylinders of brass, copper and steel side by side, ringed at
// their joints.
canvas tycinky(typesetter&, int w, int h) {
    const float k = w / 256.0f;
    const rgb metals[4] = {{0.86f, 0.66f, 0.3f}, {0.82f, 0.46f, 0.3f}, {0.72f, 0.74f, 0.8f}, {0.8f, 0.7f, 0.45f}};
    const float pitch = 32 * k, radius = 12 * k;
    canvas c(w, h);
    c.fill([&](int x, int y) {
        int rod = static_cast<int>((x + 0.5f) / pitch);
        float dx = (x + 0.5f - (rod + 0.5f) * pitch) / radius;
        float v = (y + 0.5f) / h;
        float back = 0.3f + 0.06f * fbm((x + 0.5f) / w, v, 8, 3, 29);
        if (std::fabs(dx) >= 1) return rgb{back, back * 0.92f, back * 0.82f};
        float nz = std::sqrt(1 - dx * dx);
        float diffuse = clamp01(-0.45f * dx + 0.89f * nz);
        float spec = std::pow(clamp01(-0.25f * dx + 0.97f * nz), 40.0f);
        float joint = std::fabs(std::fmod(v * 4 + 0.5f * (rod & 1), 1.0f) - 0.5f) * h / 4;  // rows from the ring
        float ring = joint < 3 * k ? 0.6f : 1.0f;
        rgb metal = metals[rod % 4];
        rgb lit = metal * ((0.3f + 0.7f * diffuse) * ring) + rgb{1, 1, 1} * (0.7f * spec);
        float edge = smoothstep(1.0f, 0.88f, std::fabs(dx));
        return mix(rgb{back, back * 0.92f, back * 0.82f}, lit, edge);
    });
    return c;
}

// Grass: a tangle of tapered blades in many greens over dark turf.
canvas trava(typesetter&, int w, int h) {
    const float k = w / 256.0f;
    canvas c = mottled(w, h, rgb{0.16f, 0.3f, 0.08f}, rgb{0.3f, 0.48f, 0.14f}, 8, 4, 31);
    for (int i = 0; i < 700; ++i) {
        float bx = hash01(i, 0, 37) * w, by = hash01(i, 1, 37) * h;
        float len = (22 + 30 * hash01(i, 2, 37)) * k, lean = (hash01(i, 3, 37) - 0.5f) * 26 * k;
        float width = (1.4f + 1.2f * hash01(i, 4, 37)) * k;
        float tone = hash01(i, 5, 37);
        rgb tip = mix(rgb{0.42f, 0.7f, 0.2f}, rgb{0.72f, 0.86f, 0.36f}, tone);
        rgb root = tip * 0.55f;
        float tx = bx + lean, ty = by - len;
        draw(
            c, std::min(bx, tx) - width, ty - width, std::max(bx, tx) + width, by + width,
            [&](float x, float y) {
                float t = clamp01((by - y) / len);
                return segment_distance(x, y, bx, by, tx, ty) - width * (1 - t);
            },
            [&](int, int y) { return mix(root, tip, clamp01((by - y) / len)); }, true);
    }
    return c;
}

// Wood: warm rings drawn out along the board, wavering, with fine fibres.
canvas wood(typesetter&, int w, int h) {
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float warp = fbm(u, v, 3, 4, 43);
        float rings = 0.5f + 0.5f * std::sin(2 * pi * (7 * v + 1.6f * warp));
        float fibre = noise(u, v * 16, 16, 47);
        rgb wood_colour = mix(rgb{0.9f, 0.66f, 0.4f}, rgb{0.6f, 0.36f, 0.17f}, std::pow(rings, 2.5f));
        return wood_colour * (0.88f + 0.16f * fibre);
    });
    return c;
}

using surface_painter = canvas (*)(typesetter&, int, int);
const surface_painter surfaces[] = {elektrik, forsale, mesto, okvetie, svetlo, tycinky, trava, wood};

}  // namespace

canvas paint_surface(typesetter& type, int w, int h, int variant) {
    return surfaces[std::clamp(variant, 0, static_cast<int>(std::size(surfaces)) - 1)](type, w, h);
}

}  // namespace pictures
