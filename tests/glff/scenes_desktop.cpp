// The test scenes on the desktop's own fixed-function pipeline.
#include <GL/gl.h>

#include <cmath>

#include "scenes.h"

namespace desktop_gl {
#include "scenes.inc"
}  // namespace desktop_gl

namespace glff_scenes {
int count() { return static_cast<int>(sizeof desktop_gl::kScenes / sizeof desktop_gl::kScenes[0]); }
const char* name(int i) { return desktop_gl::kScenes[i].name; }
void draw_desktop(int i) { desktop_gl::kScenes[i].draw(); }
void read_back_desktop(unsigned char* rgba) { desktop_gl::read_back_texture(rgba); }
}  // namespace glff_scenes
