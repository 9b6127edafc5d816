// The heads-up font of the show's rehearsal mode: ASCII in a grid of small
// cells (layout in shell/hud_font.h), set with the pack's typesetter.
#pragma once
#include <string>

#include "tools/generators/pictures/type.h"

namespace pictures {

// Writes the font picture to path; false (with a message) when it cannot.
bool write_hud_font(typesetter& type, const std::string& path);

}  // namespace pictures
