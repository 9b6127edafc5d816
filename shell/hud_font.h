// The heads-up line's bitmap font, as the data pack's generator lays it out
// and the rehearsal mode reads it: one picture of 16 x 8 cells of 8 x 16
// pixels, character c (0 ... 127) in column c % 16 and row c / 16 from the
// top, white on black.
#pragma once

constexpr const char* HUD_FONT_FILE = "hudfont.png";          // in the data folder
constexpr const char* HUD_FONT_DATA_NAME = "data\\hudfont.png";  // as the show opens it
constexpr int HUD_FONT_COLUMNS = 16;
constexpr int HUD_FONT_ROWS = 8;
constexpr int HUD_GLYPH_W = 8;
constexpr int HUD_GLYPH_H = 16;
