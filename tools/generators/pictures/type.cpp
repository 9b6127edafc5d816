// FreeType text setting: loads the DejaVu faces once and renders lines into masks.
#include "tools/generators/pictures/type.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstdio>
#include <map>

namespace pictures {

const char* const font_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const font_sans_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const font_sans_bold_oblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
const char* const font_sans_condensed_bold_oblique =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf";

struct typesetter::impl {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
    bool ok = true;

    // Returns the cached face for a path and loads it on first use. A failed load is cached as
    // null too, so a missing font is logged once and later lookups return null at once.
    FT_Face face(const char* path) {
        auto found = faces.find(path);
        if (found != faces.end()) return found->second;
        FT_Face f = nullptr;
        if (!library || FT_New_Face(library, path, 0, &f) != 0) {
            std::fprintf(stderr, "make_pictures: cannot open font %s (install fonts-dejavu-core)\n", path);
            ok = false;
            f = nullptr;
        }
        faces[path] = f;
        return f;
    }
};

// If FreeType fails to start, library stays null, so each later face() call logs and fails without
// calling into FreeType.
typesetter::typesetter() : impl_(new impl) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        std::fprintf(stderr, "make_pictures: FreeType cannot start\n");
        impl_->library = nullptr;
        impl_->ok = false;
    }
}

// Faces are released before the library that owns them, and null entries left by failed loads are
// skipped.
typesetter::~typesetter() {
    for (auto& entry : impl_->faces)
        if (entry.second) FT_Done_Face(entry.second);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

bool typesetter::ok() const { return impl_->ok; }

text_run typesetter::render(const text_style& style, const std::string& text) {
    text_run run;
    // A style with no font gives an empty run and leaves ok unchanged.
    FT_Face face = style.font ? impl_->face(style.font) : nullptr;
    if (!face) return run;
    // Em sizes are in pixels. Times 64 gives 26.6 fixed point, and at 72 dpi a point equals a
    // pixel, so an em of 32 becomes 2048.
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(style.em_x * 64), static_cast<FT_F26Dot6>(style.em_y * 64), 72,
                         72) != 0) {
        std::fprintf(stderr, "make_pictures: font %s refuses size %gx%g\n", style.font, style.em_x, style.em_y);
        impl_->ok = false;
        return run;
    }
    // First pass: render every glyph at its sub-pixel pen position and keep the
    // bitmaps with their places relative to the pen start on the baseline.
    struct placed {
        int left, top, w, h;
        std::vector<float> cover;
    };
    std::vector<placed> glyphs;
    long pen = 0;  // 26.6 pixels
    int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
    // Reading bytes as unsigned char keeps codes above 127 positive when they are passed to
    // FT_Load_Char.
    for (unsigned char ch : text) {
        // The pen's fraction (its low 6 bits) is applied as a translation so the glyph rasterises
        // at its sub-pixel offset, and the whole pixels are added on the next placement. For
        // example, pen 100 gives a delta of 36 and a whole-pixel offset of 1.
        FT_Vector delta{pen & 63, 0};
        FT_Set_Transform(face, nullptr, &delta);
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "make_pictures: font %s cannot render character %d\n", style.font, ch);
            impl_->ok = false;
            // A character that fails is dropped without advancing the pen, so the following glyphs
            // close up.
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // bitmap_top is the height above the baseline, so negating it places rows in a y-down
        // frame with the baseline at 0.
        placed g{static_cast<int>(pen >> 6) + slot->bitmap_left, -slot->bitmap_top, static_cast<int>(bm.width),
                 static_cast<int>(bm.rows), {}};
        g.cover.resize(static_cast<size_t>(g.w) * g.h);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                g.cover[static_cast<size_t>(y) * g.w + x] = bm.buffer[y * bm.pitch + x] / 255.0f;
        // Empty bitmaps, such as a space, still advance the pen but do not widen the ink box.
        if (g.w > 0 && g.h > 0) {
            min_x = std::min(min_x, g.left);
            min_y = std::min(min_y, g.top);
            max_x = std::max(max_x, g.left + g.w);
            max_y = std::max(max_y, g.top + g.h);
        }
        // Tracking is converted to 26.6 and added after every glyph. The extra after the last
        // glyph does not matter, because the crop follows the ink.
        pen += slot->advance.x + static_cast<long>(style.tracking * 64);
        glyphs.push_back(std::move(g));
    }
    // The face stays cached across calls, so its translation is cleared before the next render
    // uses it.
    FT_Set_Transform(face, nullptr, nullptr);
    // The bounds stay at INT_MAX/INT_MIN only when no glyph had any ink.
    if (min_x > max_x) return run;  // nothing but spaces
    // Second pass: crop to the ink.
    run.ink = mask(max_x - min_x, max_y - min_y);
    // Subtracting the minimum moves the pen start into mask coordinates. For example, min_x -2 and
    // min_y -23 give an origin of 2 and a baseline of 23.
    run.origin_x = -min_x;
    run.baseline_y = -min_y;
    for (const placed& g : glyphs)
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                float& d = run.ink.at(g.left - min_x + x, g.top - min_y + y);
                // Where glyphs overlap, each pixel keeps the larger coverage instead of the sum.
                d = std::max(d, g.cover[static_cast<size_t>(y) * g.w + x]);
            }
    return run;
}

}  // namespace pictures
