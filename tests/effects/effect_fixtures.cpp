// Generated pictures and frame-buffer readings for the effect tests.
#include "effect_fixtures.h"

#include "platform/data_files.h"
#include "script/player.h"
#include "support/png_writer.h"

namespace effect_fixtures {

// Each column x takes band x * bands.size() / width, so the bands split the width evenly: with
// width 16 and 4 bands, columns 0–3 get band 0, 4–7 band 1, and column 15 gets 60 / 16 = 3.
std::string banded_png(int width, int height, const std::vector<rgb>& bands) {
    return painted_png(width, height, [&](int x, int) { return bands[static_cast<size_t>(x) * bands.size() / width]; });
}

std::string painted_png(int width, int height, const std::function<rgb(int x, int y)>& paint) {
    // Three bytes per pixel in R, G, B order, rows one after another with no padding, top row
    // first.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const rgb c = paint(x, y);
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    return test_support::make_png(width, height, test_support::PNG_RGB, 8, pixels);
}

// dir_ is declared first, so the temporary folder exists before previous_ records the current data
// folder and the folder is switched.
picture_folder::picture_folder() : previous_(platform::data_dir()) { platform::set_data_dir(dir_.path()); }

// The destructor body runs before dir_ is destroyed, so the old data folder is restored while the
// temporary one still exists.
picture_folder::~picture_folder() { platform::set_data_dir(previous_); }

void picture_folder::add(const std::string& file, const std::string& png_bytes) { dir_.write(file, png_bytes); }

// sync_index is shared state that many tests move, so it is reset after each test.
void EffectTest::TearDown() { sync_index = 0; }

// Maps -1..1 to columns and rows, e.g. width 64: x = 0 gives column 32, x = -1 gives 0, and x = 1
// gives 64, which is clamped to 63; px holds four bytes per pixel.
rgb EffectTest::pixel_at(const std::vector<unsigned char>& px, float x, float y) {
    int col = static_cast<int>((x + 1.0f) * 0.5f * width());
    int row = static_cast<int>((y + 1.0f) * 0.5f * height());
    if (col >= width()) col = width() - 1;
    if (row >= height()) row = height() - 1;
    const unsigned char* p = &px[(static_cast<size_t>(row) * width() + col) * 4];
    return rgb{p[0], p[1], p[2]};
}

// Steps four bytes per pixel and ignores the fourth (alpha) byte.
int EffectTest::lit_count(const std::vector<unsigned char>& px) {
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] || px[i + 1] || px[i + 2]) ++n;
    return n;
}

}  // namespace effect_fixtures
