// The test scenes, drawn by the desktop pipeline or by the fixed-function layer.
#pragma once

namespace glff_scenes {
constexpr int kSize = 64;
int count();
const char* name(int i);
void draw_desktop(int i);
void draw_layer(int i);
// The 16 x 16 test picture stored as GL_RGB5_A1 and read back with glGetTexImage.
void read_back_desktop(unsigned char* rgba);
void read_back_layer(unsigned char* rgba);
}  // namespace glff_scenes
