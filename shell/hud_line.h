// The rehearsal's heads-up line: text in the bitmap font of shell/hud_font.h,
// drawn over the frame in the window's pixels.
#pragma once

#include <string>

class ogl_texture;

// Draws text at the top left of the viewport, white over a black band, in
// whole multiples of the glyph size (one more for each 480 pixels of height);
// lines are split at '\n' and, where longer than the viewport is wide, at
// their last space that fits. Every GL state it touches is put back.
void draw_hud_line(ogl_texture& font, const std::string& line);
