// Frames as RGBA pictures: PNG output, thumbnails and the contact sheet's labels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct frame_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first

    uint8_t* row(int y) { return rgba.data() + static_cast<size_t>(y) * width * 4; }
};

// How hard a PNG writer works at making the file small. A frame sequence
// (hundreds of files, read once by another tool) is written fast; stills and
// sheets, which people keep, small.
enum class png_effort { small, fast };

// Writes an RGBA picture as an 8-bit RGB PNG; false with errno-style failure.
bool write_png(const std::string& path, const frame_image& img, png_effort effort = png_effort::small);

// Box-filtered reduction of src into a width x height picture.
frame_image scale_down(const frame_image& src, int width, int height);

// RGBA pixels of (width * factor) x (height * factor) reduced to width x
// height: each pixel the mean of its factor x factor block, rounded to the
// nearest level. Rows keep their order.
void box_reduce(const uint8_t* src, int width, int height, int factor, uint8_t* dst);

// Copies src into dst with its top-left corner at (x, y), clipped.
void blit(frame_image& dst, const frame_image& src, int x, int y);

// Writes text (digits, '.', ':', 's', '-', ' ') with a small built-in bitmap
// font, each font pixel scale x scale, in the given grey level.
void draw_label(frame_image& dst, int x, int y, const std::string& text, int scale, uint8_t level);

// 64-bit FNV-1a of the pixel bytes, for comparing frames.
uint64_t frame_hash(const frame_image& img);
