// GL fixture for the scene-model tests that look at what was drawn.
#pragma once
#include <vector>

#include "support/gl_context.h"

namespace test_support {

class CentrePixelGLTest : public GLTest {
protected:
    // RGB of the framebuffer's centre pixel.
    std::vector<int> centre() {
        const auto px = read_pixels();
        const size_t i = (static_cast<size_t>(height() / 2) * width() + width() / 2) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
};

}  // namespace test_support
