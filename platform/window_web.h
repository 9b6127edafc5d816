// What the page's window layer adds to platform/window.h: the canvas's
// drawing size followed as the page changes it.
#pragma once

namespace platform {

// When the page has given the canvas another drawing size since the last
// call, the frames are drawn at that size from now on; true then.
bool follow_canvas_size();

}  // namespace platform
