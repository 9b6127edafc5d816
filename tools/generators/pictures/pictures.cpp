// The picture list and the contact sheet that shows the whole pack at a glance.
#include "tools/generators/pictures/pictures.h"

namespace pictures {

const std::vector<picture>& picture_list() {
    // Built once, on the first call, and returned by reference. Variants number the surfaces 0 to
    // 7, the greets 0 to 2 and the clouds 0 to 1. Only the flare, good luck, logo and greet
    // pictures are dithered to 5 bits.
    static const std::vector<picture> list = {
        {"elektrik.png", 256, 256, paint_surface, 0, false},
        {"FLARE.PNG", 128, 128, paint_flare, 0, true},
        {"forsale.png", 256, 256, paint_surface, 1, false},
        {"GOODLUCK.PNG", 512, 512, paint_good_luck, 0, true},
        {"mesto.png", 256, 256, paint_surface, 2, false},
        {"okvetie2.png", 256, 256, paint_surface, 3, false},
        {"DAVUDEMO.PNG", 512, 512, paint_logo, 0, true},
        {"svetlo.png", 256, 256, paint_surface, 4, false},
        {"tycinky.png", 256, 256, paint_surface, 5, false},
        {"trava.png", 256, 256, paint_surface, 6, false},
        {"wood.png", 256, 256, paint_surface, 7, false},
        {"cloud1.PNG", 128, 128, paint_cloud, 0, false},
        {"G1.PNG", 512, 256, paint_greets, 0, true},
        {"Cloud2.PNG", 128, 128, paint_cloud, 1, false},
        {"G2.PNG", 512, 256, paint_greets, 1, true},
        {"G3.PNG", 512, 256, paint_greets, 2, true},
    };
    return list;
}

canvas contact_sheet(typesetter& type, const std::vector<made_picture>& made) {
    const int cell = 256, pad = 16, label = 28, columns = 4;
    // Ceiling division: 16 pictures over 4 columns gives 4 rows. An empty list gives 0 rows and a
    // sheet only pad rows tall.
    const int rows = (static_cast<int>(made.size()) + columns - 1) / columns;
    canvas sheet(columns * (cell + pad) + pad, rows * (cell + label + pad) + pad, rgb{0.17f, 0.17f, 0.18f});
    for (size_t i = 0; i < made.size(); ++i) {
        const made_picture& p = made[i];
        const int cx = pad + static_cast<int>(i % columns) * (cell + pad);
        const int cy = pad + static_cast<int>(i / columns) * (cell + label + pad);
        // Fit in the cell keeping the aspect: area average when shrinking, blocks when enlarging.
        const float scale = std::min(static_cast<float>(cell) / p.w, static_cast<float>(cell) / p.h);
        const int tw = static_cast<int>(p.w * scale), th = static_cast<int>(p.h * scale);
        const int ox = cx + (cell - tw) / 2, oy = cy + (cell - th) / 2;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Each thumbnail pixel averages the source box from (x0, y0) up to (x1, y1). At
                // scale 0.5 that box is 2 x 2. At scale 2 the division alone would often give an
                // empty box, so the max forces at least one pixel, and each source pixel repeats
                // as a 2 x 2 block.
                int x0 = static_cast<int>(x / scale), y0 = static_cast<int>(y / scale);
                int x1 = std::max(x0 + 1, static_cast<int>((x + 1) / scale));
                int y1 = std::max(y0 + 1, static_cast<int>((y + 1) / scale));
                rgb sum;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const uint8_t* s = &p.rgb8[(static_cast<size_t>(sy) * p.w + sx) * 3];
                        sum = sum + rgb{s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f};
                    }
                // Divides by the box area, so the result is the mean colour.
                sheet.at(ox + x, oy + y) = sum * (1.0f / static_cast<float>((x1 - x0) * (y1 - y0)));
            }
        std::string caption = p.name + "  " + std::to_string(p.w) + "x" + std::to_string(p.h);
        text_run run = type.render({font_sans, 15, 15, 0}, caption);
        mask text(sheet.w, sheet.h);
        // The caption is centred under its cell, with its baseline 20 rows below the cell and
        // inside the 28-row label band. Ink falling off the sheet is clipped by stamp.
        stamp(text, run.ink, cx + (cell - run.ink.w) / 2, cy + cell + 20 - run.baseline_y);
        sheet.over(text, rgb{0.85f, 0.85f, 0.85f});
    }
    return sheet;
}

}  // namespace pictures
