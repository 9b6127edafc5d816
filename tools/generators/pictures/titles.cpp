// The lettered pictures: the title logo, the good-luck picture and the three greet pictures.
#include <array>
#include <cmath>
#include <vector>

#include "tools/generators/pictures/pictures.h"

namespace pictures {

namespace {

// The logo and good-luck pictures are shown 0.4 x 1.6 screen units per quarter
// on a 4:3 screen, so a texture row covers 3/4 of a screen pixel: shapes are
// drawn this much taller than they should look.
constexpr float tall = 4.0f / 3.0f;

// Lettering with a soft glow behind, a dark gap and a bright ring around it.
struct title_look {
    rgb glow;
    int glow_grow, glow_blur;
    rgb ring;
    int gap, ring_width;  // ring_width 0: no ring
};

template <class Fill>
void lay_title(canvas& c, const mask& ink, const title_look& look, Fill fill) {
    mask halo = blur(grow(ink, look.glow_grow), look.glow_blur);
    c.add(halo, look.glow);
    if (look.ring_width > 0) {
        mask inner = grow(ink, look.gap);
        mask outer = grow(ink, look.gap + look.ring_width);
        c.over(cut(outer, inner), look.ring);
        c.over(cut(inner, ink), rgb{});
    }
    c.over(ink, fill);
}

// A four-pointed glint: hot core and thin rays, stretched down by aspect.
void add_star(canvas& c, float cx, float cy, float size, float aspect, rgb colour) {
    int r = static_cast<int>(size * aspect) + 2;
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
        for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
            if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
            float dx = (x + 0.5f - cx) / size, dy = (y + 0.5f - cy) / (size * aspect);
            float d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1) continue;
            float fall = (1 - d) * (1 - d);
            float core = std::exp(-d * d * 60.0f);
            float rays = (std::exp(-dx * dx * size * size * 0.6f) + std::exp(-dy * dy * size * size * 0.6f)) * fall;
            c.at(x, y) = c.at(x, y) + colour * (core + 0.8f * rays);
        }
}

// Vertical extent of the ink in a mask (rows with any coverage).
void ink_rows(const mask& m, int& top, int& bottom) {
    top = m.h;
    bottom = 0;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.v[static_cast<size_t>(y) * m.w + x] > 0.02f) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
                break;
            }
}

}  // namespace

namespace {

// The logo effect draws strip k (a quarter of the picture) from
// x = scale * (-0.84 + 0.4 k), 0.4 * width_scale wide, both scales growing
// from the first beat on by 0.0005 and 0.0012 a step: neighbouring strips
// overlap by (1 - scale / width_scale) of a strip. The whole word is up from
// about step 263 to step 413 after that beat (8.1 s to 10.2 s of the show),
// an overlap of 14 % to 19 %; the picture is laid out a little past the middle
// of that, which keeps the gaps across strips even to the end.
float strip_overlap_at(int step) {
    return 1.0f - (1.0f + 0.0005f * static_cast<float>(step)) / (1.0f + 0.0012f * static_cast<float>(step));
}
int logo_overlap(int strip) {
    return static_cast<int>(std::lround(strip * (0.4f * strip_overlap_at(263) + 0.6f * strip_overlap_at(413))));
}

// Reflected rows: row y of the reflection shows row source(y) of the word,
// flipped and flattened below the rails.
struct mirror {
    int top, rows, ink_top, ink_bottom;
    int source(int y) const { return ink_bottom - 1 - static_cast<int>(static_cast<float>(y) / 0.7f); }
};

}  // namespace

// "TRAMVEL" in chrome-hot letters under a tram's overhead wire, above the rails,
// with its reflection fading below. The picture is painted as the viewer sees
// it (four strips less three overlaps wide) and then cut into the strips: each
// strip takes its stretch of the view, and where neighbours overlap they share
// the light, fading over from one to the other, so the wires and rails run on
// evenly. The word stands centred on the rails at even gaps; every letter but
// the middle one belongs whole to one strip, so it stays sharp however far the
// overlap drifts. Sparks of the overhead line fill the room after the word.
canvas paint_logo(typesetter& type, int w, int h, int) {
    const float sx = w / 512.0f, sy = h / 512.0f;
    const int strip = w / 4, overlap = logo_overlap(strip), view_w = w - 3 * overlap;
    auto strip_left = [&](int k) { return k * (strip - overlap); };  // in the view

    // The word: one size, even gaps, centred in the view, each letter inside
    // its strip's stretch with its ring (reach) clear of the stretch's ends.
    // Which strip holds which letters is chosen with the size: the largest
    // letters that some split into strips lets stand centred.
    const char* word = "TRAMVEL";
    const float gap = 12 * sx, cap_height = 118 * sy, baseline = 292 * sy, margin = 14 * sx;
    const int ring_gap = static_cast<int>(3 * sx), ring_width = static_cast<int>(3 * sx);
    const float reach = static_cast<float>(ring_gap + ring_width + 1);
    text_style style{font_sans_bold_oblique, 100, 100, 0};
    style.em_y = 100 * cap_height / static_cast<float>(std::max(1, type.render(style, "E").ink.h));
    float width_at_100[7];
    for (int k = 0; k < 7; ++k)
        width_at_100[k] = static_cast<float>(std::max(1, type.render(style, std::string(1, word[k])).ink.w));
    // Letter k lies in strips first[k]..last[k]: one strip, or two for the
    // middle letter, which then crosses their overlap and fades over from one
    // to the other there (no split lets seven letters stand centred with a
    // gap at the middle strips' meeting).
    struct split {
        int first[7], last[7];
    };
    // Where the word may start, for letter widths w[] and a split: the tightest bounds.
    auto start_range = [&](const float* widths, const split& o, float& lo, float& hi) {
        lo = margin + reach;
        hi = view_w - margin - reach;
        float at = 0;  // left of letter k relative to the start
        for (int k = 0; k < 7; ++k) {
            lo = std::max(lo, strip_left(o.first[k]) + reach - at);
            hi = std::min(hi, strip_left(o.last[k]) + strip - reach - (at + widths[k]));
            at += widths[k] + gap;
        }
        hi = std::min(hi, view_w - margin - reach - (at - gap));
    };
    // Every split of the seven letters into four runs, one strip each, and the
    // same with the middle letter shared when it ends its strip's run.
    std::vector<split> splits;
    for (int a = 1; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b)
            for (int c = b + 1; c < 7; ++c) {
                split o{};
                for (int k = 0; k < 7; ++k) o.first[k] = o.last[k] = (k >= a) + (k >= b) + (k >= c);
                splits.push_back(o);
                if (o.first[4] == o.first[3] + 1) {
                    o.last[3] = o.first[4];
                    splits.push_back(o);
                }
            }
    split chosen = splits.front();
    float em_x = 120 * sx;
    for (bool found = false; !found && em_x > 20 * sx; em_x -= 0.25f * sx) {
        float widths[7], total = 6 * gap;
        for (int k = 0; k < 7; ++k) total += widths[k] = width_at_100[k] * em_x / 100 + 1;
        const float centred = (view_w - total) / 2;
        for (const split& o : splits) {
            float lo, hi;
            start_range(widths, o, lo, hi);
            if (centred < lo + 1 || centred > hi - 1) continue;
            chosen = o;
            found = true;
            break;
        }
        if (found) break;
    }
    style.em_x = em_x;
    text_run letters[7];
    float widths[7];
    for (int k = 0; k < 7; ++k) {
        letters[k] = type.render(style, std::string(1, word[k]));
        widths[k] = static_cast<float>(letters[k].ink.w);
    }
    float total = 6 * gap;
    for (float v : widths) total += v;
    const float start = (view_w - total) / 2;
    mask ink(view_w, h), owned_ink[4] = {mask(view_w, h), mask(view_w, h), mask(view_w, h), mask(view_w, h)};
    float at = start, word_right = start;
    for (int k = 0; k < 7; ++k) {
        const int x = static_cast<int>(std::lround(at)), y = static_cast<int>(baseline) - letters[k].baseline_y;
        stamp(ink, letters[k].ink, x, y);
        if (chosen.first[k] == chosen.last[k]) stamp(owned_ink[chosen.first[k]], letters[k].ink, x, y);
        word_right = at + widths[k];
        at = word_right + gap;
    }
    int top = 0, bottom = 0;
    ink_rows(ink, top, bottom);
    const float span = static_cast<float>(std::max(1, bottom - top));
    const mirror reflection{static_cast<int>(362 * sy), static_cast<int>(120 * sy), top, bottom};

    canvas c(view_w, h);
    // Overhead line: a sagging messenger wire, a straight contact wire, droppers.
    mask wires(view_w, h), droppers(view_w, h);
    const float x0 = 20 * sx, x1 = view_w - 20 * sx, y_hang = 92 * sy, sag = 26 * sy, y_contact = 136 * sy;
    auto messenger = [&](float x) {
        float u = (x - x0) / (x1 - x0) * 2 - 1;
        return y_hang + sag * (1 - u * u);
    };
    for (int i = 0; i < 48; ++i) {
        float a = lerp(x0, x1, i / 48.0f), b = lerp(x0, x1, (i + 1) / 48.0f);
        paint_stroke(wires, a, messenger(a), b, messenger(b), 1.1f * sx, 1.1f * sx);
    }
    paint_stroke(wires, x0, y_contact, x1, y_contact, 1.3f * sx, 1.3f * sx);
    for (int i = 1; i < 10; ++i) {
        float x = lerp(x0, x1, i / 10.0f);
        paint_stroke(droppers, x, messenger(x), x, y_contact, 0.6f * sx, 0.6f * sx);
    }
    c.add(blur(wires, static_cast<int>(3 * sx)), rgb{0.15f, 0.25f, 0.6f});
    c.over(wires, rgb{0.55f, 0.78f, 1.0f});
    c.add(droppers, rgb{0.3f, 0.45f, 0.7f});

    // Rails below the word, on sleepers.
    mask rails(view_w, h), sleepers(view_w, h);
    const float rail_a = 338 * sy, rail_b = 352 * sy;
    paint_stroke(rails, x0, rail_a, x1, rail_a, 1.4f * sx, 1.4f * sx);
    paint_stroke(rails, x0, rail_b, x1, rail_b, 1.6f * sx, 1.6f * sx);
    for (float x = x0 + 8 * sx; x < x1 - 4 * sx; x += 19 * sx)
        paint_rect(sleepers, x, rail_a - 3 * sy, x + 7 * sx, rail_b + 5 * sy, 1.5f * sx);
    c.add(sleepers, rgb{0.32f, 0.2f, 0.14f});
    c.add(blur(rails, static_cast<int>(3 * sx)), rgb{0.5f, 0.22f, 0.05f});
    c.over(rails, rgb{1.0f, 0.72f, 0.4f});

    // The word: violet glow, ice ring, chrome fill hot above its horizon line.
    const title_look look{{0.42f, 0.22f, 0.95f}, static_cast<int>(5 * sx), static_cast<int>(7 * sx),
                          {0.6f, 0.9f, 1.0f}, ring_gap, ring_width};
    auto chrome = [&](int, int y) {
        float t = (static_cast<float>(y) - static_cast<float>(top)) / span;
        if (t < 0.5f) return mix(rgb{1.0f, 1.0f, 1.0f}, rgb{1.0f, 0.86f, 0.45f}, t / 0.5f);
        if (t < 0.54f) return rgb{1.0f, 0.97f, 0.85f};
        return gradient({{1.0f, 0.6f, 0.12f}, {1.0f, 0.35f, 0.15f}, {0.9f, 0.12f, 0.45f}}, (t - 0.54f) / 0.46f);
    };
    lay_title(c, ink, look, chrome);

    // Its reflection in the rails' shine: flipped, flattened, fading out.
    for (int y = 0; y < reflection.rows && reflection.top + y < h; ++y) {
        const int src = reflection.source(y);
        if (src < top) break;
        float fade = 0.34f * std::pow(1 - static_cast<float>(y) / static_cast<float>(reflection.rows), 1.6f);
        for (int x = 0; x < view_w; ++x) {
            float a = ink.get(x, src);
            if (a > 0) c.at(x, reflection.top + y) = c.at(x, reflection.top + y) + chrome(x, src) * (a * fade);
        }
    }

    // Sparks where the pantograph would touch the wire, and on the rails, after the word.
    const float spark_x = (word_right + x1) / 2;
    add_star(c, spark_x, y_contact, 26 * sx, tall, rgb{0.85f, 0.92f, 1.0f});
    add_star(c, spark_x + 10 * sx, rail_a, 20 * sx, tall, rgb{1.0f, 0.8f, 0.45f});
    c.fade_edges(static_cast<int>(12 * sx));

    // What belongs to each strip alone: its letters with their rings, and their reflections.
    mask owned[4];
    for (int s = 0; s < 4; ++s) {
        owned[s] = grow(owned_ink[s], static_cast<int>(reach));
        for (int y = 0; y < reflection.rows && reflection.top + y < h; ++y) {
            const int src = reflection.source(y);
            if (src < top) break;
            for (int x = 0; x < view_w; ++x)
                owned[s].at(x, reflection.top + y) = std::max(owned[s].get(x, reflection.top + y), owned[s].get(x, src));
        }
    }

    // Cut the view into the strips. Strip s shows view columns from strip_left(s) on;
    // over the overlap with its right neighbour its share falls from 1 to 0.
    canvas out(w, h);
    for (int s = 0; s < 4; ++s)
        for (int col = 0; col < strip; ++col) {
            const int u = strip_left(s) + col;
            for (int y = 0; y < h; ++y) {
                float share = 1;
                auto split = [&](int left_strip, float ramp) {  // share of left_strip in a shared column
                    const float a = owned[left_strip].get(u, y), b = owned[left_strip + 1].get(u, y);
                    return (a + (1 - a) * (1 - b) * ramp) / (1 + a * b);
                };
                if (s < 3 && col >= strip - overlap) share = split(s, (strip - col - 0.5f) / overlap);
                else if (s > 0 && col < overlap) share = 1 - split(s - 1, (overlap - col - 0.5f) / overlap);
                out.at(s * strip + col, y) = c.at(u, y) * share;
            }
        }
    return out;
}

namespace {

// Where the logo effect shows a column of the picture, n steps after its first
// beat: strip k's left edge and width in screen units (-1..1 across).
struct strip_place {
    float scale, width;
    explicit strip_place(int step)
        : scale(1.0f + 0.0005f * static_cast<float>(step)), width(0.4f * (1.0f + 0.0012f * static_cast<float>(step))) {}
    float left(int k) const { return scale * (-0.84f + 0.4f * static_cast<float>(k)); }
    // Screen x of column col (0..quarter) of strip k, and back.
    float screen(int k, float col, float quarter) const { return left(k) + col / quarter * width; }
    float column(int k, float x, float quarter) const { return (x - left(k)) / width * quarter; }
};

}  // namespace

// "GOOD LUCK" on one line, made as the logo's pair: the same face, cap height
// and baseline, so while the strips swap one picture for the other the halves
// line up. Each strip brings two whole letters (GO, OD, LU, CK), the space
// between the words falling where the middle strips meet. The letters are
// placed for the screen: evenly spaced and centred when the picture is fully
// up (about step 553 after the first beat, 12.2 s), and the outer ones still
// 5 % of the width inside the screen's edges when the strips have spread the
// furthest (step 648, 13.56 s, as the picture fades out). A reflection below
// and a few glints between the letters.
canvas paint_good_luck(typesetter& type, int w, int h, int) {
    canvas c(w, h);
    const float sx = w / 512.0f, sy = h / 512.0f, quarter = w / 4.0f;
    const strip_place shown(553), widest(648);
    const float safe = 0.9f;  // 5 % of the width from each edge
    const char* letters_text = "GOODLUCK";
    const float cap_height = 118 * sy, baseline = 292 * sy;
    const int ring = static_cast<int>(3 * sx), reach = 2 * ring + 1;
    text_style style{font_sans_bold_oblique, 100, 100, 0};
    style.em_y = 100 * cap_height / static_cast<float>(std::max(1, type.render(style, "E").ink.h));
    text_run letters[8];
    float lefts[8] = {};  // texture columns within each letter's quarter
    for (float em_x = 110 * sx; em_x > 20 * sx; em_x -= 0.5f * sx) {
        style.em_x = em_x;
        float widths[8], total = 0;  // on screen when fully up
        for (int i = 0; i < 8; ++i) {
            letters[i] = type.render(style, std::string(1, letters_text[i]));
            widths[i] = letters[i].ink.w / quarter * shown.width;
            total += widths[i];
        }
        // The narrowest gaps that let each pair stand in its strip.
        bool placed = false;
        for (float share = 0.25f; share <= 0.8f && !placed; share += 0.01f) {
            const float gap = share * total / 8, word_gap = 2.2f * gap;
            // Each bound on a letter's place is a bound on where the word starts.
            float lo = -safe, hi = safe, at = 0, offsets[8];
            const float spread = widest.width / shown.width;  // how far columns move apart by then
            for (int i = 0; i < 8; ++i) {
                const int k = i / 2;
                offsets[i] = at;
                lo = std::max({lo, shown.left(k) + reach / quarter * shown.width - at,
                               (-safe - widest.left(k)) / spread + shown.left(k) - at});
                hi = std::min({hi, shown.left(k) + (quarter - reach) / quarter * shown.width - at - widths[i],
                               (safe - widest.left(k)) / spread + shown.left(k) - at - widths[i]});
                at += widths[i] + (i == 3 ? word_gap : gap);
            }
            if (lo > hi) continue;
            const float start = std::clamp(-(at - gap) / 2, lo, hi);  // as near the middle as the bounds allow
            for (int i = 0; i < 8; ++i) lefts[i] = shown.column(i / 2, start + offsets[i], quarter);
            placed = true;
        }
        if (placed) break;
    }
    mask ink(w, h);
    for (int i = 0; i < 8; ++i)
        stamp(ink, letters[i].ink, static_cast<int>(quarter * (i / 2) + lefts[i]),
              static_cast<int>(baseline) - letters[i].baseline_y);
    int top = 0, bottom = 0;
    ink_rows(ink, top, bottom);
    const float span = static_cast<float>(std::max(1, bottom - top));
    const title_look look{{0.05f, 0.45f, 0.4f}, static_cast<int>(4 * sx), static_cast<int>(7 * sx),
                          {1.0f, 0.78f, 0.3f}, ring, ring};
    auto fill = [&](int, int y) {
        const float t = (static_cast<float>(y) - static_cast<float>(top)) / span;
        return gradient({{0.92f, 1.0f, 0.96f}, {0.45f, 1.0f, 0.6f}, {0.1f, 0.8f, 0.85f}}, t);
    };
    lay_title(c, ink, look, fill);
    // The reflection, as the logo's: flipped, flattened, fading out.
    const mirror reflection{static_cast<int>(362 * sy), static_cast<int>(120 * sy), top, bottom};
    for (int y = 0; y < reflection.rows && reflection.top + y < h; ++y) {
        const int src = reflection.source(y);
        if (src < top) break;
        const float fade = 0.3f * std::pow(1 - static_cast<float>(y) / static_cast<float>(reflection.rows), 1.6f);
        for (int x = 0; x < w; ++x) {
            const float a = ink.get(x, src);
            if (a > 0) c.at(x, reflection.top + y) = c.at(x, reflection.top + y) + fill(x, src) * (a * fade);
        }
    }
    // Glints above and below the word, inside each quarter's middle.
    const float glints[][3] = {{64, 120, 12}, {200, 100, 9}, {330, 130, 11}, {440, 95, 8},
                               {100, 470, 8}, {300, 455, 10}, {420, 480, 7}};
    for (const auto& g : glints) add_star(c, g[0] * sx, g[1] * sy, g[2] * sx, tall, rgb{1.0f, 0.9f, 0.6f});
    c.fade_edges(static_cast<int>(6 * sx));
    return c;
}

namespace {

struct greet_set {
    rgb hue;
    const char* names[4];
};

// Three pictures of four thanks each, one colour to each picture.
const greet_set greet_sets[3] = {
    {{1.0f, 0.72f, 0.25f}, {"Mesa", "SDL", "libpng", "zlib"}},
    {{0.3f, 0.82f, 1.0f}, {"mpg123", "OpenMPT", "FreeType", "LAME"}},
    {{1.0f, 0.42f, 0.85f}, {"FFmpeg", "GCC", "CMake", "Debian"}},
};

}  // namespace

// Four strips of thanks, each a large bold name in white with a small dim
// "thanks" well above its left end, all kept inside the strip's rows. The
// strips are added onto the clouds (black adds nothing, so no dark halo can
// help): the name is full white with strokes thickened by a pixel and nothing
// lit beside it, so all the light the strip has goes into the letters and none
// into their surround. As a strip comes near it widens and only its middle
// stays on screen, 38.5 % of its width by the time it is twice as wide as it
// started; the name keeps to the middle 35 %, so it stays whole till then.
canvas paint_greets(typesetter& type, int w, int h, int variant) {
    canvas c(w, h);
    const greet_set& set = greet_sets[std::clamp(variant, 0, 2)];
    const float sy = h / 256.0f, sx = w / 512.0f;
    const int rows = static_cast<int>(greet_strip_rows * sy);
    const float widest = 0.35f * static_cast<float>(w);
    text_style name_style{font_sans_bold, 100, 100, 2 * sx};
    name_style.em_y = 100 * 30 * sy / static_cast<float>(std::max(1, type.render(name_style, "E").ink.h));
    name_style.em_x = 1.1f * name_style.em_y;
    for (int j = 0; j < 4; ++j) {
        const int band_top = j * rows;
        text_style style = name_style;
        text_run name = type.render(style, set.names[j]);
        const float room = widest - 2;  // the thickened strokes take a pixel either side
        if (name.ink.w > static_cast<int>(room)) {  // long names narrow, never shrink in height
            style.em_x *= room / static_cast<float>(name.ink.w);
            style.tracking *= room / static_cast<float>(name.ink.w);
            name = type.render(style, set.names[j]);
        }
        text_run thanks = type.render({font_sans_bold, 11 * sx, 11 * sy, 0.5f * sx}, "thanks");
        const int left = (w - name.ink.w) / 2, baseline = band_top + static_cast<int>(47 * sy);
        mask name_ink(w, h), thanks_ink(w, h);
        stamp(name_ink, name.ink, left, baseline - name.baseline_y);
        stamp(thanks_ink, thanks.ink, left, band_top + static_cast<int>(10 * sy) - thanks.baseline_y);
        c.over(thanks_ink, mix(set.hue, rgb{1, 1, 1}, 0.3f) * 0.45f);
        c.over(grow(name_ink, 1), rgb{1, 1, 1});
    }
    c.fade_edges(2);
    return c;
}

}  // namespace pictures
