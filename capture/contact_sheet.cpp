// Thumbnails box-filtered from the frames, laid out on a dark grey page.
#include "capture/contact_sheet.h"

#include <algorithm>
#include <cstdio>

// Height keeps the frame's aspect: 1280 x 720 gives 720 * 192 / 1280 = 108; the max calls stop a
// zero width from dividing and keep at least one row.
contact_sheet::contact_sheet(int frame_w, int frame_h) {
    thumb_w_ = 192;
    thumb_h_ = std::max(1, frame_h * thumb_w_ / std::max(1, frame_w));
}

void contact_sheet::add(const frame_image& frame, double t) {
    thumbs_.push_back(scale_down(frame, thumb_w_, thumb_h_));
    times_.push_back(t);
}

bool contact_sheet::write(const std::string& path) const {
    const int cols = 6, pad = 8, label = 16;
    // Rows round up, so seven thumbnails take two; with none, one empty row still gives the page a
    // height.
    const int rows = static_cast<int>((thumbs_.size() + cols - 1) / cols);
    frame_image sheet;
    sheet.width = pad + cols * (thumb_w_ + pad);
    sheet.height = pad + std::max(1, rows) * (thumb_h_ + label + pad);
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 40);
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        const int x = pad + static_cast<int>(i % cols) * (thumb_w_ + pad);
        const int y = pad + static_cast<int>(i / cols) * (thumb_h_ + label + pad);
        blit(sheet, thumbs_[i], x, y);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", times_[i]);
        // The label sits 3 pixels below its thumbnail; at scale 2 the 10-pixel glyphs fit inside
        // the 16-pixel band.
        draw_label(sheet, x, y + thumb_h_ + 3, buf, 2, 230);
    }
    return write_png(path, sheet);
}
