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

// Values of each attribute group (attrib_cases.inc): the case's name, the
// glPushAttrib bits that save its value, whether the layer draws its two
// values differently, and the bits whose pop Mesa's pipeline does not honour.
int attribute_case_count();
const char* attribute_case_name(int i);
unsigned attribute_case_groups(int i);
bool attribute_case_drawn_by_layer(int i);
unsigned attribute_case_mesa_leaves(int i);
// One picture of case i: set up, then (when change) its value changed,
// inside glPushAttrib(mask) ... glPopAttrib when push, then the probe drawn.
void run_attribute_case_desktop(int i, bool change, bool push, unsigned mask);
void run_attribute_case_layer(int i, bool change, bool push, unsigned mask);
}  // namespace glff_scenes
