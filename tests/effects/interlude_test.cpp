// Empty interlude: every frame counts as drawn, and nothing of the GL state
// or the frame buffer changes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "effects/interlude.h"
#include "support/gl_context.h"
#include "support/gl_state.h"

namespace {

using Interlude = test_support::GLTest;

TEST_F(Interlude, EveryFrameReportsDrawnAndChangesNothing) {
    efekt_05 e;
    test_support::set_foreign_state();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);  // what the fly-through before it leaves
    glClear(GL_COLOR_BUFFER_BIT);
    const auto state = test_support::gl_state::read();
    const auto pixels = read_pixels();

    e.ticks_done = 3.0;
    e.start();
    EXPECT_TRUE(e.started);
    EXPECT_EQ(e.ticks_done, 3.0);  // start leaves the step count alone

    for (double t : {0.0, 0.01, 1.0, 5.49}) EXPECT_EQ(e.render(t), 1) << t;
    EXPECT_EQ(e.ticks_done, 384.0);  // 70 steps per second of 5.49 s
    EXPECT_EQ(test_support::gl_state::read(), state);
    EXPECT_EQ(read_pixels(), pixels);
}

}  // namespace
