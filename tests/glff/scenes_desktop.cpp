// The test scenes on the desktop's own fixed-function pipeline.
#include <GL/gl.h>

#include <cmath>

#include "scenes.h"

namespace desktop_gl {
#include "scenes.inc"
#include "attrib_cases.inc"
}  // namespace desktop_gl

namespace glff_scenes {
// The count is taken from the desktop_gl copy of kScenes only; draw_layer indexes the layer_gl
// copy, built from the same scenes.inc, with the same i.
int count() { return static_cast<int>(sizeof desktop_gl::kScenes / sizeof desktop_gl::kScenes[0]); }
const char* name(int i) { return desktop_gl::kScenes[i].name; }
void draw_desktop(int i) { desktop_gl::kScenes[i].draw(); }
void read_back_desktop(unsigned char* rgba) { desktop_gl::read_back_texture(rgba); }

// The attribute-case table is likewise counted and read only through desktop_gl;
// run_attribute_case_layer uses the same indices on layer_gl's copy.
int attribute_case_count() {
    return static_cast<int>(sizeof desktop_gl::kAttributeCases / sizeof desktop_gl::kAttributeCases[0]);
}
const char* attribute_case_name(int i) { return desktop_gl::kAttributeCases[i].name; }
unsigned attribute_case_groups(int i) { return desktop_gl::kAttributeCases[i].groups; }
bool attribute_case_drawn_by_layer(int i) { return desktop_gl::kAttributeCases[i].drawn_by_layer; }
unsigned attribute_case_mesa_leaves(int i) { return desktop_gl::kAttributeCases[i].mesa_leaves; }
// Each picture is drawn on whatever context is current when this is called.
void run_attribute_case_desktop(int i, bool change, bool push, unsigned mask) {
    desktop_gl::run_attribute_case(i, change, push, mask);
}
}  // namespace glff_scenes
