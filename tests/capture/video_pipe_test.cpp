// The capture's video path: RGBA to YUV 4:2:0 levels and layout, and the
// pipe's frame order, repeats and a reader that quits.
#include "capture/video_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "support/temp_dir.h"

namespace {

struct yuv {
    int y, u, v;
};

// Studio-range BT.601, written from the standard's real-valued form.
yuv reference(double r, double g, double b) {
    return yuv{static_cast<int>(std::lround(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0)),
               static_cast<int>(std::lround(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0)),
               static_cast<int>(std::lround(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0))};
}

std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return px;
}

std::vector<uint8_t> converted(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
    rgba_to_i420(rgba.data(), w, h, true, out.data());
    return out;
}

TEST(VideoPipe, ColoursGetTheStudioRangeLevels) {
    const uint8_t colours[][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},    {0, 255, 0},
                                  {0, 0, 255}, {128, 128, 128}, {250, 200, 30}, {12, 40, 90}};
    for (const auto& c : colours) {
        const auto out = converted(solid(2, 2, c[0], c[1], c[2]), 2, 2);
        const yuv want = reference(c[0], c[1], c[2]);
        const std::string what = std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], want.y, 1) << what;
        EXPECT_NEAR(out[4], want.u, 1) << what;
        EXPECT_NEAR(out[5], want.v, 1) << what;
    }
}

// A 4 x 4 frame, bottom row first: each row its own grey, the top-left 2 x 2
// block half red and half blue. The planes come out top row first.
TEST(VideoPipe, PlanesAreTopRowFirstAndChromaIsTheBlockMean) {
    const int w = 4, h = 4;
    std::vector<uint8_t> rgba(w * h * 4, 255);
    for (int row = 0; row < h; ++row)  // row 0 of the buffer is the frame's bottom
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) rgba[(row * w + x) * 4 + c] = static_cast<uint8_t>(40 + 50 * row);
    auto set = [&](int row, int x, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgba[(row * w + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    // The frame's top two rows are buffer rows 3 and 2.
    set(3, 0, 255, 0, 0);
    set(3, 1, 255, 0, 0);
    set(2, 0, 0, 0, 255);
    set(2, 1, 0, 0, 255);

    std::vector<uint8_t> out(w * h * 3 / 2);
    rgba_to_i420(rgba.data(), w, h, true, out.data());
    // Y: frame row y comes from buffer row 3 - y; the last row is the darkest grey.
    EXPECT_EQ(out[3 * w + 0], reference(40, 40, 40).y);
    EXPECT_EQ(out[1 * w + 3], reference(140, 140, 140).y);
    EXPECT_NEAR(out[0], reference(255, 0, 0).y, 1);
    EXPECT_NEAR(out[w], reference(0, 0, 255).y, 1);
    const uint8_t* u = out.data() + w * h;
    const uint8_t* v = u + 4;
    const yuv purple = reference(128, 0, 128);
    EXPECT_NEAR(u[0], purple.u, 1);
    EXPECT_NEAR(v[0], purple.v, 1);
    EXPECT_EQ(u[1], 128);  // the grey blocks carry no colour
    EXPECT_EQ(v[3], 128);

    // Top row first in, the same planes out.
    std::vector<uint8_t> flipped(rgba.size());
    for (int row = 0; row < h; ++row)
        std::copy_n(&rgba[row * w * 4], w * 4, &flipped[(h - 1 - row) * w * 4]);
    std::vector<uint8_t> again(out.size());
    rgba_to_i420(flipped.data(), w, h, false, again.data());
    EXPECT_EQ(again, out);
}

TEST(VideoPipe, FramesAndRepeatsReachTheReaderInOrder) {
    test_support::temp_dir dir;
    const std::string path = dir.path() + "/frames.yuv";
    const int w = 8, h = 6;
    video_pipe pipe;
    ASSERT_TRUE(pipe.start({"sh", "-c", "cat > \"$0\"", path}, w, h));
    const auto red = solid(w, h, 255, 0, 0);
    const auto blue = [&] {
        auto px = solid(w, h, 0, 0, 255);
        std::fill_n(px.begin(), w * 4, 255);  // a white bottom row shows the frame's way up
        return px;
    }();
    pipe.repeat();  // before any frame: black
    for (const auto* frame : {&red, &blue}) {
        uint8_t* buffer = pipe.next_buffer();
        std::copy(frame->begin(), frame->end(), buffer);
        pipe.submit(buffer);
        pipe.repeat();
    }
    EXPECT_EQ(pipe.finish(), 0);
    EXPECT_FALSE(pipe.failed());

    std::string want;
    for (const auto* frame : {&red, &red, &blue, &blue}) {
        const auto yuv_frame = converted(*frame, w, h);
        want.append(yuv_frame.begin(), yuv_frame.end());
    }
    const auto black = converted(solid(w, h, 0, 0, 0), w, h);
    want.insert(want.begin(), black.begin(), black.end());
    const std::string got = test_support::read_file(path);
    EXPECT_TRUE(got == want) << "got " << got.size() << " bytes, want " << want.size();
}

TEST(VideoPipe, AReaderThatQuitsShowsAsFailureNotAHang) {
    const int w = 64, h = 48;
    video_pipe pipe;
    ASSERT_TRUE(pipe.start({"true"}, w, h));
    const auto grey = solid(w, h, 90, 90, 90);
    for (int i = 0; i < 5000 && !pipe.failed(); ++i) {
        uint8_t* buffer = pipe.next_buffer();
        std::copy(grey.begin(), grey.end(), buffer);
        pipe.submit(buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(pipe.failed());
    EXPECT_EQ(pipe.finish(), 0);  // the reader's own exit status
}

TEST(VideoPipe, RefusesOddSizesAndMissingPrograms) {
    video_pipe odd, missing;
    EXPECT_FALSE(odd.start({"true"}, 7, 6));
    EXPECT_FALSE(odd.start({"true"}, 8, 5));
    EXPECT_FALSE(missing.start({"/nonexistent/encoder"}, 8, 6));
    EXPECT_EQ(missing.finish(), -1);
}

}  // namespace
