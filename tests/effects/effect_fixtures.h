// Fixtures for the effect tests: a data folder of small generated pictures,
// and readings of the frame buffer by region.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace effect_fixtures {

struct rgb {
    uint8_t r, g, b;
};

// An RGB PNG of vertical bands of equal width, left to right.
std::string banded_png(int width, int height, const std::vector<rgb>& bands);

// An RGB PNG whose pixel (x, y), top row first, is paint(x, y).
std::string painted_png(int width, int height, const std::function<rgb(int x, int y)>& paint);

// A temporary data folder that stands for "data" while it lives.
class picture_folder {
public:
    picture_folder();
    ~picture_folder();
    // file: the name inside the folder ("davudemo.png").
    void add(const std::string& file, const std::string& png_bytes);

private:
    test_support::temp_dir dir_;
    std::string previous_;
};

// The GL test fixture with a picture folder and frame-buffer readings.
class EffectTest : public test_support::GLTest {
protected:
    void TearDown() override;  // sync_index back to 0
    picture_folder pictures;

    // Pixel at normalised device coordinates (x, y) of the last frame.
    rgb pixel_at(const std::vector<unsigned char>& px, float x, float y);
    // Pixels whose red, green or blue is above 0.
    int lit_count(const std::vector<unsigned char>& px);
};

}  // namespace effect_fixtures
