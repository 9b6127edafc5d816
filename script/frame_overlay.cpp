// Frame overlay: placeholder until the bars land; draws nothing.
#include "script/frame_overlay.h"

frame_overlay the_frame_overlay;

frame_overlay::frame_overlay() = default;
frame_overlay::~frame_overlay() = default;
void frame_overlay::build(int, int) {}
int frame_overlay::draw(double) { return 1; }
