// A headless GL context for tests: one per test program, made on first use.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/window.h"

namespace test_support {

// The shared offscreen context (64 x 64 unless a test asks for another size
// first). Fails the calling test when no context can be made.
platform::offscreen_gl& gl_context(int width = 64, int height = 64);

// Fixture: a current GL context with cleared state at the start of each test.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    // RGBA bytes of the whole default framebuffer, bottom row first.
    std::vector<unsigned char> read_pixels();
    int width() const;
    int height() const;
};

}  // namespace test_support
