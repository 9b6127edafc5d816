// Lines of text set with FreeType into coverage masks, for titles, greets, signs and labels.
#pragma once
#include <memory>
#include <string>

#include "tools/generators/pictures/raster.h"

namespace pictures {

// The DejaVu faces the pictures use (fonts-dejavu-core).
extern const char* const font_sans;
extern const char* const font_sans_bold;
extern const char* const font_sans_bold_oblique;
extern const char* const font_sans_condensed_bold_oblique;

// How a line is set: em size in pixels across and down (different values
// stretch the face) and extra space between letters.
struct text_style {
    const char* font = nullptr;
    float em_x = 32;
    float em_y = 32;
    float tracking = 0;
};

// A rendered line: its ink cropped to a mask, and where the pen started on the
// baseline, in the mask's coordinates.
struct text_run {
    mask ink;
    int origin_x = 0;
    int baseline_y = 0;
};

class typesetter {
public:
    typesetter();
    ~typesetter();
    typesetter(const typesetter&) = delete;
    typesetter& operator=(const typesetter&) = delete;
    // ASCII text; an empty run (with a log line) when the font cannot be used.
    text_run render(const text_style& style, const std::string& text);
    // False once any font failed to load or render.
    bool ok() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace pictures
