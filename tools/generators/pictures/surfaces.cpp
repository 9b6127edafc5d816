// The scene textures: tiling mid-bright surfaces mapped on the scene's meshes, each after its name.
#include <cmath>

#include "tools/generators/pictures/pictures.h"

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

// Power lines: a lattice pylon against the night sky, its wires sagging off
// to the next pylon one picture-width along; the steel catches the street light.
// The masts show the picture's middle, seen mostly from afar and drawn without
// mipmaps: the bracing is a few broad, soft-edged members before a dim
// backing, so no line is thin or hard enough to break into dashes that change
// from frame to frame.
canvas elektrik(typesetter&, int w, int h) {
    const float k = w / 256.0f;
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float sky = 0.5f + 0.5f * std::cos(2 * pi * v);
        rgb base = mix(rgb{0.03f, 0.04f, 0.08f}, rgb{0.06f, 0.08f, 0.14f}, sky);
        float cloud = smoothstep(0.45f, 0.8f, fbm(u, v, 4, 5, 3));
        // The masts' faces show the middle columns: there the lattice stands
        // before a dim backing, not the black sky, to keep its contrast moderate.
        const float backing = smoothstep(0.135f, 0.115f, std::fabs(u - 0.5f));
        return mix(mix(base, rgb{0.16f, 0.17f, 0.22f}, cloud * 0.6f), rgb{0.19f, 0.2f, 0.23f}, backing);
    });
    mask steel(w, h), lines(w, h);
    const float cx = w / 2.0f, top = 18 * k, foot = static_cast<float>(h), spread_top = 9 * k, spread_foot = 52 * k;
    auto leg_x = [&](float y, float side) { return cx + side * lerp(spread_top, spread_foot, (y - top) / (foot - top)); };
    for (float side : {-1.0f, 1.0f}) paint_stroke(steel, leg_x(top, side), top, leg_x(foot, side), foot, 3.5f * k, 4.5f * k);
    // Cross bracing between the legs, panel by panel.
    for (float y = top + 10 * k; y < foot - 4 * k; y += 52 * k) {
        float y2 = std::min(foot, y + 52 * k);
        paint_stroke(steel, leg_x(y, -1), y, leg_x(y2, 1), y2, 3.0f * k, 3.0f * k);
        paint_stroke(steel, leg_x(y, 1), y, leg_x(y2, -1), y2, 3.0f * k, 3.0f * k);
        paint_stroke(steel, leg_x(y, -1), y, leg_x(y, 1), y, 3.0f * k, 3.0f * k);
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
    c.over(lines, rgb{0.42f, 0.43f, 0.48f});
    // Over the backing the members are broader still and only a little
    // lighter than it: seen from afar a mast's face is a dozen texels to the
    // pixel, and a faint, soft lattice barely changes what each pixel samples.
    const mask soft = blur(steel, static_cast<int>(2 * k), true);
    const mask softer = blur(grow(steel, static_cast<int>(2 * k)), static_cast<int>(3 * k), true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float backing = smoothstep(0.135f, 0.115f, std::fabs((x + 0.5f) / w - 0.5f));
            // Lit from the right; the shade turns gently across the middle, no edge to crawl.
            const float side = 0.2f + 0.6f * smoothstep(cx - 10 * k, cx + 10 * k, x + 0.5f);
            const rgb steel_colour = mix(rgb{0.5f, 0.52f, 0.56f}, rgb{0.74f, 0.76f, 0.8f}, side);
            const rgb faint = mix(rgb{0.19f, 0.2f, 0.23f}, steel_colour, 0.85f);
            const float a = lerp(soft.get(x, y), softer.get(x, y), backing);
            c.at(x, y) = mix(c.at(x, y), mix(steel_colour, faint, backing), a);
        }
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

// A town house front at night, four windows to a storey and four storeys (the
// walls take it every 200 units, so a window every 100): plaster in the dark,
// a cornice to each storey, white frames with cross bars and stone sills. Some
// windows are lit warm from inside, curtains drawn aside, the light spilling
// onto the wall around them; the rest are dark panes with a faint sheen of the
// street. Which are lit is irregular across the sixteen, so the pattern does
// not read as a grid when it repeats.
canvas mesto(typesetter&, int w, int h) {
    const float k = w / 512.0f;
    canvas c = mottled(w, h, rgb{0.26f, 0.21f, 0.15f}, rgb{0.4f, 0.32f, 0.22f}, 16, 5, 7);
    const int storeys = 4, columns = 4;
    const float storey = static_cast<float>(h) / storeys, bay = static_cast<float>(w) / columns;
    // Top storey first. Short houses show the lower two storeys and the first
    // two or three windows of a row most: those are mostly lit.
    static const bool lit[4][4] = {{true, false, true, false},
                                   {false, true, true, true},
                                   {true, true, false, true},
                                   {false, true, true, false}};
    mask stone(w, h), shadow(w, h), frames(w, h), lit_frames(w, h), lit_panes(w, h), dark_panes(w, h), spill(w, h);
    for (int s = 0; s < storeys; ++s) {
        const float y0 = s * storey;
        paint_rect(stone, -2, y0, static_cast<float>(w) + 2, y0 + 9 * k);
        paint_rect(shadow, -2, y0 + 9 * k, static_cast<float>(w) + 2, y0 + 13 * k);
        for (int col = 0; col < columns; ++col) {
            const float x0 = col * bay + 34 * k, x1 = x0 + 60 * k, top = y0 + 28 * k, bottom = y0 + 106 * k;
            paint_rect(shadow, x0 - 2 * k, top - 2 * k, x1 + 5 * k, bottom + 12 * k);
            paint_rect(stone, x0 - 6 * k, top - 8 * k, x1 + 6 * k, top - 2 * k);               // lintel
            paint_rect(stone, x0 - 6 * k, bottom + 2 * k, x1 + 6 * k, bottom + 9 * k, 1 * k);  // sill
            paint_rect(lit[s][col] ? lit_frames : frames, x0, top, x1, bottom + 2 * k);
            paint_rect(lit[s][col] ? lit_panes : dark_panes, x0 + 5 * k, top + 5 * k, x1 - 5 * k, bottom - 3 * k);
            if (lit[s][col]) paint_rect(spill, x0, top, x1, bottom + 9 * k);
        }
    }
    c.add(blur(spill, static_cast<int>(14 * k), true), rgb{0.42f, 0.27f, 0.1f});
    c.over(shadow, rgb{0.16f, 0.12f, 0.08f});
    c.over(stone, [&](int x, int y) {
        // Sills under lit windows catch their light.
        return rgb{0.42f, 0.4f, 0.37f} + rgb{0.45f, 0.32f, 0.12f} * spill.get(x, y - static_cast<int>(4 * k));
    });
    c.over(frames, rgb{0.4f, 0.4f, 0.38f});
    c.over(lit_frames, rgb{0.95f, 0.8f, 0.55f});
    // A lit room: brighter under its ceiling lamp, curtains at the sides, each window its own warmth.
    c.over(lit_panes, [&](int x, int y) {
        const int s = static_cast<int>(y / storey), col = static_cast<int>(x / bay);
        const float ly = (y - s * storey - 33 * k) / (70 * k), lx = (x - col * bay - 39 * k) / (50 * k);
        const float warmth = hash01(s, col, 53), dim = 0.8f + 0.2f * hash01(s, col, 59);
        rgb room = mix(rgb{1.0f, 0.9f, 0.62f}, rgb{0.95f, 0.6f, 0.26f}, clamp01(ly * 0.8f + 0.3f * warmth));
        room = mix(room, rgb{1.0f, 0.97f, 0.86f}, 0.35f * (1 - warmth) * (1 - ly));
        const float curtain = smoothstep(0.2f, 0.12f, lx) + smoothstep(0.8f, 0.88f, lx);
        const rgb cloth = mix(rgb{0.7f, 0.3f, 0.16f}, rgb{0.55f, 0.45f, 0.2f}, hash01(s, col, 61));
        return mix(room, cloth, clamp01(curtain) * 0.8f) * dim;
    });
    // A dark room: deep blue glass with a faint slanting sheen of the street.
    c.over(dark_panes, [&](int x, int y) {
        float t = std::fmod((x + y) / (90.0f * k), 1.0f);
        float shine = smoothstep(0.35f, 0.5f, t) * smoothstep(0.68f, 0.5f, t);
        float ly = std::fmod(static_cast<float>(y), storey) / storey;
        return mix(rgb{0.12f, 0.15f, 0.22f}, rgb{0.17f, 0.2f, 0.3f}, 1 - ly) + rgb{0.12f, 0.12f, 0.14f} * shine;
    });
    mask dark_bars(w, h), lit_bars(w, h);
    for (int s = 0; s < storeys; ++s)
        for (int col = 0; col < columns; ++col) {
            const float x0 = col * bay + 34 * k, y0 = s * storey + 28 * k;
            mask& bars = lit[s][col] ? lit_bars : dark_bars;
            paint_rect(bars, x0 + 28 * k, y0, x0 + 32 * k, y0 + 78 * k);
            paint_rect(bars, x0, y0 + 30 * k, x0 + 60 * k, y0 + 34 * k);
        }
    c.over(dark_bars, rgb{0.4f, 0.4f, 0.38f});
    c.over(lit_bars, rgb{0.3f, 0.22f, 0.14f});  // against the light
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

// Lamp glass, lit from within: a white-hot heart and soft rays in bright frosted
// glass, so the lamp's own light makes it glow.
canvas svetlo(typesetter&, int w, int h) {
    canvas c(w, h);
    c.fill([&](int x, int y) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy) * 2;
        float a = std::atan2(dy, dx);
        float base_n = fbm(u, v, 4, 4, 17);
        rgb base = mix(rgb{0.78f, 0.66f, 0.46f}, rgb{0.9f, 0.78f, 0.56f}, base_n);
        float glow = std::exp(-r * 2.2f);
        float rays = 0.12f * std::pow(0.5f + 0.5f * std::cos(a * 12), 4.0f) * clamp01(1 - r);
        float core = std::exp(-(r / 0.22f) * (r / 0.22f));
        return base * (1 - 0.5f * glow) + rgb{1.0f, 0.9f, 0.7f} * (glow + rays) + rgb{1.0f, 1.0f, 0.95f} * core;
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
