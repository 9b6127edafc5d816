// The contact sheet: thumbnails of frames in a grid, each with its show time
// below it, written as one PNG.
#pragma once
#include <string>
#include <vector>

#include "capture/frame_image.h"

class contact_sheet {
public:
    // Thumbnails 192 pixels wide, as tall as frames of that shape make them.
    contact_sheet(int frame_w, int frame_h);
    void add(const frame_image& frame, double t);
    // Six thumbnails a row; false when the PNG cannot be written.
    bool write(const std::string& path) const;

private:
    int thumb_w_, thumb_h_;
    std::vector<frame_image> thumbs_;
    std::vector<double> times_;
};
