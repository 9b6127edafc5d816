// The heads-up font: each printable ASCII character set in DejaVu Sans Mono
// Bold and placed on a common baseline in its own 8 x 16 cell.
#include "tools/generators/pictures/hud_font.h"

#include <algorithm>
#include <cstdio>

#include "shell/hud_font.h"
#include "tools/generators/pictures/raster.h"

namespace pictures {

namespace {
const char* const font_mono_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr int baseline = 12;  // from the cell's top; leaves room for descenders
}  // namespace

bool write_hud_font(typesetter& type, const std::string& path) {
    const int w = HUD_FONT_COLUMNS * HUD_GLYPH_W, h = HUD_FONT_ROWS * HUD_GLYPH_H;
    canvas sheet(w, h, rgb{0.0f, 0.0f, 0.0f});
    mask ink(w, h);
    for (int c = 33; c < 127; ++c) {
        const text_run run = type.render({font_mono_bold, 13, 13, 0}, std::string(1, static_cast<char>(c)));
        const int cx = (c % HUD_FONT_COLUMNS) * HUD_GLYPH_W, cy = (c / HUD_FONT_COLUMNS) * HUD_GLYPH_H;
        // The pen starts at the cell's left edge; ink outside the cell is cut.
        for (int y = 0; y < run.ink.h; ++y)
            for (int x = 0; x < run.ink.w; ++x) {
                const int px = x - run.origin_x, py = baseline + y - run.baseline_y;
                if (px < 0 || py < 0 || px >= HUD_GLYPH_W || py >= HUD_GLYPH_H) continue;
                ink.at(cx + px, cy + py) = std::max(ink.at(cx + px, cy + py), run.ink.get(x, y));
            }
    }
    sheet.over(ink, rgb{1.0f, 1.0f, 1.0f});
    if (!write_png(path, w, h, to_rgb8(sheet, false))) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace pictures
