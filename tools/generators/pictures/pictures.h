// The sixteen pictures of the show's data pack: their file names, sizes and painters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/generators/pictures/raster.h"
#include "tools/generators/pictures/type.h"

namespace pictures {

// A painter makes one picture at the given size; variant tells apart pictures
// that share a painter (the three greet pictures, the two clouds).
using painter = canvas (*)(typesetter& type, int w, int h, int variant);

struct picture {
    const char* name;  // file name in the data folder, letter case as the show checks it
    int w, h;
    painter paint;
    int variant;
    bool dither5;  // soft light on black: dither to the 16-bit texture levels
};

// Every picture of the pack, in the order the show checks its files.
const std::vector<picture>& picture_list();

// The painters, by family.
canvas paint_logo(typesetter& type, int w, int h, int variant);
canvas paint_good_luck(typesetter& type, int w, int h, int variant);
canvas paint_greets(typesetter& type, int w, int h, int variant);
canvas paint_flare(typesetter& type, int w, int h, int variant);
canvas paint_cloud(typesetter& type, int w, int h, int variant);
canvas paint_surface(typesetter& type, int w, int h, int variant);

// Greet strips: each picture holds four, top to bottom, this many rows of 256
// apart; the rows below the fourth are never shown.
constexpr int greet_strip_rows = 58;

// A picture made and packed, ready to write or to show on a sheet.
struct made_picture {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb8;
};

// A contact sheet of the pictures, each labelled with its name and size.
canvas contact_sheet(typesetter& type, const std::vector<made_picture>& made);

}  // namespace pictures
