// The same test scenes with every gl* call sent to the fixed-function layer.
#include "glff/gl_names.h"

#include <cmath>

#include "scenes.h"

namespace layer_gl {
#include "scenes.inc"
#include "attrib_cases.inc"
}  // namespace layer_gl

namespace glff_scenes {
void draw_layer(int i) { layer_gl::kScenes[i].draw(); }
void read_back_layer(unsigned char* rgba) { layer_gl::read_back_texture(rgba); }
void run_attribute_case_layer(int i, bool change, bool push, unsigned mask) {
    layer_gl::run_attribute_case(i, change, push, mask);
}
}  // namespace glff_scenes
