// The piece as an XM module: the synthesized instruments as samples, the score as patterns (one row a sixteenth).
#pragma once
#include <string>

#include "tools/generators/music/score.h"

namespace music {

// A simplified arrangement of the same piece: same tempo, rows on the same
// sixteenths, same notes; no room, echo or ducking, voices faded per row.
bool write_module(const score& piece, const std::string& path, std::string& reason);

}  // namespace music
