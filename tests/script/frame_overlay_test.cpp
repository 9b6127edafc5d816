// Frame overlay: the chase rule, the cue kinds, the wall layout and flash,
// and what the draw leaves on screen and in the GL state.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime_random.h"
#include "script/frame_overlay.h"
#include "script/player.h"
#include "script/show_tables.h"
#include "support/gl_context.h"
#include "support/gl_state.h"

namespace {

// Builds a cue at time 0 with the given kind, value and speed; the label is only text.
overlay_cue cue(int kind, double value, double speed) { return overlay_cue{0.0, value, speed, kind, "test"}; }

// Cue indices of the show's table used by the draw tests.
constexpr int CUE_HOLD = 0;    // "cakanie"
constexpr int CUE_LAYOUT = 6;  // "setpos"
constexpr int CUE_FLASH = 7;   // "rozpad bielej"

// Each case is one call with accel 0.001 and speed 0.01; v is the value, w its velocity and g the
// goal. The value moves by the velocity it had before the step, so in the braking case v = 0.5 +
// 0.004 = 0.504 while w = 0.004 - 0.0005 = 0.0035.
TEST(OverlayChase, MovesAcceleratesAndArrives) {
    struct Case {
        const char* what;
        float v, w, g, agility;
        float v_after, w_after;
        bool arrived;
    };
    // agility 0.5, accel 0.001, speed 0.01: a step adds 0.0005, the limit is 0.005.
    const Case cases[] = {
        {"accelerates toward a goal above", 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0005f, false},
        {"accelerates toward a goal below", 0.0f, 0.0f, -1.0f, 0.5f, 0.0f, -0.0005f, false},
        {"no more acceleration at the speed limit", 0.0f, 0.005f, 1.0f, 0.5f, 0.005f, 0.005f, false},
        {"brakes when moving away from the goal", 0.5f, 0.004f, 0.0f, 0.5f, 0.504f, 0.0035f, false},
        {"crossing the goal is an arrival; velocity kept, no snap", 0.099f, 0.004f, 0.1f, 0.5f, 0.103f, 0.004f, true},
        {"a goal on the spot of a still value is no arrival", 0.2f, 0.0f, 0.2f, 0.5f, 0.2f, -0.0005f, false},
    };
    for (const Case& c : cases) {
        float v = c.v, w = c.w;
        const bool arrived = overlay_chase(v, w, c.g, c.agility, 0.001f, 0.01f);
        EXPECT_EQ(arrived, c.arrived) << c.what;
        EXPECT_NEAR(v, c.v_after, 1e-7) << c.what;
        EXPECT_NEAR(w, c.w_after, 1e-7) << c.what;
    }
}

// Seeding with 1234 again replays the same random sequence, so the values drawn above must match
// the built fields one to one, in the field order shown.
TEST(OverlayBuild, DrawsItsRandomValuesInFieldOrder) {
    show_srand(1234);
    const int g_position = show_rand(), g_target = show_rand(), g_agility = show_rand();
    const int wait = show_rand(), x = show_rand(), x_agility = show_rand(), width = show_rand();
    const int width_target = show_rand(), width_agility = show_rand();
    const int bright_target = show_rand(), bright_agility = show_rand();
    const int second_group_position = show_rand();

    show_srand(1234);
    frame_overlay o;
    o.build(2, 1);
    ASSERT_EQ(o.groups.size(), 2u);
    const overlay_group& g = o.groups[0];
    ASSERT_EQ(g.bars.size(), 1u);
    EXPECT_FLOAT_EQ(g.position, g_position / 32768.0f - 1.0f);
    EXPECT_FLOAT_EQ(g.target, g_target / 32768.0f - 1.0f);
    // Each agility is a random draw mapped as draw / 87380 + 0.25.
    EXPECT_FLOAT_EQ(g.agility, g_agility / 87380.0f + 0.25f);
    const overlay_bar& b = g.bars[0];
    // wait is 360 plus the draw mod 120, so it always lies in [360, 479], the bounds checked again
    // after the second build.
    EXPECT_EQ(b.wait, wait % 120 + 360);
    EXPECT_FLOAT_EQ(b.x, x / 32768.0f - 1.0f);
    // x_reached starts at the group's target rather than at a new draw, which is why the sequence
    // has no value for it.
    EXPECT_FLOAT_EQ(b.x_reached, g.target);
    EXPECT_FLOAT_EQ(b.x_agility, x_agility / 87380.0f + 0.25f);
    EXPECT_FLOAT_EQ(b.width, width / 65536.0f);
    EXPECT_FLOAT_EQ(b.width_target, width_target / 65536.0f);
    EXPECT_FLOAT_EQ(b.width_agility, width_agility / 87380.0f + 0.25f);
    // Brightness starts at 0 without a draw, so only its target and its agility take values from
    // the sequence.
    EXPECT_EQ(b.brightness, 0.0f);
    EXPECT_FLOAT_EQ(b.brightness_target, bright_target / 65536.0f);
    EXPECT_FLOAT_EQ(b.brightness_agility, bright_agility / 87380.0f + 0.25f);
    EXPECT_FLOAT_EQ(o.groups[1].position, second_group_position / 32768.0f - 1.0f);

    // A second build replaces the first.
    o.build(7, 7);
    // The rebuild gives 7 groups of 7 bars each, and none are left over from the 2 x 1 build.
    ASSERT_EQ(o.groups.size(), 7u);
    for (const overlay_group& gr : o.groups) {
        ASSERT_EQ(gr.bars.size(), 7u);
        for (const overlay_bar& bar : gr.bars) {
            EXPECT_GE(bar.wait, 360);
            EXPECT_LE(bar.wait, 479);
        }
    }
}

TEST(OverlayStep, LevelFollowsTheCueWithoutPassingIt) {
    struct Case {
        const char* what;
        float level;
        overlay_cue c;
        float after;
    };
    // Falls and rises move by speed but never past the value; for example, a rise from 0.995 by
    // 0.01 stops at 1.0, and a fall that starts below its value jumps straight up to it.
    const Case cases[] = {
        {"fall by speed", 0.5f, cue(-1, 0.0, 0.01), 0.49f},
        {"fall clamps at the value", 0.005f, cue(-1, 0.0, 0.01), 0.0f},
        {"fall from below the value jumps to it", 0.2f, cue(-1, 0.5, 0.01), 0.5f},
        {"rise by speed", 0.5f, cue(1, 1.0, 0.01), 0.51f},
        {"rise clamps at the value", 0.995f, cue(1, 1.0, 0.01), 1.0f},
        {"flash without a layout falls", 1.5f, cue(2, 1.0, 0.03), 1.47f},
        {"hold", 0.3f, cue(0, 1.0, 0.5), 0.3f},
        {"unknown kinds hold", 0.3f, cue(7, 1.0, 0.5), 0.3f},
    };
    for (const Case& c : cases) {
        frame_overlay o;
        o.build(1, 1);
        o.level = c.level;
        o.step(c.c);
        EXPECT_NEAR(o.level, c.after, 1e-6) << c.what;
    }

    // Over many steps the level settles on the value and stays there.
    frame_overlay o;
    o.build(1, 1);
    o.level = 0.0f;
    // 150 steps of 0.01 starting from 0 would reach 1.5 without the clamp, but the level must stay
    // at 1 or below after each step and end exactly on 1.
    for (int i = 0; i < 150; ++i) {
        o.step(cue(1, 1.0, 0.01));
        ASSERT_LE(o.level, 1.0f) << "step " << i;
    }
    EXPECT_EQ(o.level, 1.0f);
}

TEST(OverlayStep, BarsWaitThenMove) {
    // Seed 7 fixes the build; the wait is set to 2, so the first two steps only count it down and
    // leave x and the brightness velocity unchanged.
    show_srand(7);
    frame_overlay o;
    o.build(1, 1);
    overlay_bar& b = o.groups[0].bars[0];
    b.wait = 2;
    const float x = b.x, width = b.width;
    o.step(cue(0, 0, 0));
    o.step(cue(0, 0, 0));
    EXPECT_EQ(b.wait, 0);
    EXPECT_EQ(b.x, x);
    EXPECT_EQ(b.brightness_velocity, 0.0f);
    o.step(cue(0, 0, 0));
    // The first moving step accelerates every channel toward its goal.
    EXPECT_NE(b.x_velocity, 0.0f);
    EXPECT_GT(b.brightness_velocity, 0.0f);  // brightness 0, target >= 0
    EXPECT_EQ(b.width, width);               // moves from the next step on
}

// The layout cue (kind 3) places the 49 bars of a 7 x 7 build side by side, each five steps wide,
// at full brightness and with no velocity.
TEST(OverlayStep, LayoutPlacesTheBarsSideBySideAndFreezes) {
    frame_overlay o;
    o.build(7, 7);
    for (auto& g : o.groups)
        for (auto& b : g.bars) {
            b.wait = 5;
            b.x_velocity = 0.01f;
        }
    o.level = 0.0f;
    const float group_position = o.groups[3].position;
    o.step(cue(3, 0.0, 0.0));
    ASSERT_TRUE(o.laid_out);

    // With step = 2/49, bar k is centred at -2 + step * (k + 0.5): bar 0 at about -1.980 and bar
    // 48 at about -0.020. Each bar is about 0.204 wide, so neighbouring bars overlap.
    const float step = 2.0f / 49;
    int k = 0;
    for (const auto& g : o.groups)
        for (const auto& b : g.bars) {
            EXPECT_NEAR(b.x, -2.0f + step * (k + 0.5f), 1e-5) << "bar " << k;
            EXPECT_EQ(b.x_velocity, 0.0f);
            EXPECT_FLOAT_EQ(b.width, 5.0f * step);
            EXPECT_EQ(b.brightness, 1.0f);
            // The layout sets x_agility anew, inside [0.05, 0.3).
            EXPECT_GE(b.x_agility, 0.05f);
            EXPECT_LT(b.x_agility, 0.3f);
            EXPECT_EQ(b.wait, 5);  // goals and waits are untouched
            ++k;
        }

    // While the cue stays, nothing moves: not the bars, groups or level.
    const float x0 = o.groups[0].bars[0].x;
    // Repeating the layout cue freezes everything: no bar, group or level changes, and the waits
    // do not count down.
    for (int i = 0; i < 10; ++i) o.step(cue(3, 0.0, 0.0));
    EXPECT_EQ(o.groups[0].bars[0].x, x0);
    EXPECT_EQ(o.groups[3].position, group_position);
    EXPECT_EQ(o.groups[0].bars[0].wait, 5);
    EXPECT_EQ(o.level, 0.0f);
}

class OverlayDraw : public test_support::GLTest {
protected:
    // cue_index is shared by the tests; resetting it to 0, the hold cue, makes each later test
    // start from the same cue.
    void TearDown() override { cue_index = 0; }

    // Whether the pixel of the middle row at column x is lit.
    bool lit(const std::vector<unsigned char>& px, int x) {
        const int y = height() / 2;
        // The pixels are row-major RGBA bytes, and only the red byte is tested.
        return px[(static_cast<size_t>(y) * width() + x) * 4] > 0;
    }
};

TEST_F(OverlayDraw, FlashAfterLayoutGivesAUniformlyWhiteWall) {
    frame_overlay o;
    o.build(7, 7);
    cue_index = CUE_LAYOUT;
    // From the timings in these tests (70 steps at 1.0 s, 7 at 0.1 s, 140 at 2.0 s), draw runs 70
    // steps per second of show time.
    o.draw(1.0);  // 70 steps: the first lays out, the rest are frozen
    ASSERT_TRUE(o.laid_out);

    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);  // what the flash resets
    glClear(GL_COLOR_BUFFER_BIT);
    cue_index = CUE_FLASH;
    // The extra 1e-9 puts the time just past the 71st step boundary, so rounding cannot drop that
    // step.
    o.draw(1.0 + 1.0 / 70 + 1e-9);  // exactly one step: the flash
    EXPECT_EQ(o.level, 10.0f);
    EXPECT_FALSE(o.laid_out);

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);

    const auto px = read_pixels();
    // Counts the pixels whose red, green or blue byte is below 255.
    int not_white = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] != 255 || px[i + 1] != 255 || px[i + 2] != 255) ++not_white;
    EXPECT_EQ(not_white, 0);

    // The next steps fall back toward 1 by 0.03.
    o.draw(1.0 + 2.0 / 70 + 1e-9);
    // One more step under the flash cue: 10 - 0.03 = 9.97.
    EXPECT_NEAR(o.level, 9.97f, 1e-5);
}

TEST_F(OverlayDraw, BarsWrapAroundTheScreenEdges) {
    struct Case {
        float x;
        float screen_x;
    };
    // Screen x = (x + 0.5) * 2, wrapped into [-1, 1].
    const Case cases[] = {{0.3f, -0.4f}, {-1.8f, -0.6f}, {-0.25f, 0.5f}, {1.35f, -0.3f}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        frame_overlay o;
        o.build(1, 1);
        overlay_bar& b = o.groups[0].bars[0];
        b.wait = 1000;  // stays where it is put
        b.x = c.x;
        b.width = 0.25f;  // half-width 0.05: about three pixels across
        b.brightness = 1.0f;
        o.level = 5.0f;  // brightness 0.5
        o.draw(0.0);
        const auto px = read_pixels();
        int lit_cols = 0, first = -1;
        for (int col = 0; col < width(); ++col)
            if (lit(px, col)) {
                if (first < 0) first = col;
                ++lit_cols;
            }
        // Converts the expected screen x into a pixel column, (screen_x + 1) / 2 * width.
        const float centre_px = (c.screen_x + 1.0f) * 0.5f * width();
        EXPECT_GT(lit_cols, 0) << "x " << c.x;
        EXPECT_LE(lit_cols, 4) << "x " << c.x;
        // first + lit_cols / 2 is the middle of the lit run, and it must lie within 1.5 pixels of
        // the expected centre.
        EXPECT_NEAR(first + lit_cols * 0.5f, centre_px, 1.5f) << "x " << c.x;
    }
}

// At level zero, draw still advances its steps but must leave the GL state read back by gl_state
// and the framebuffer exactly as set_foreign_state and the clear left them.
TEST_F(OverlayDraw, LevelZeroTouchesNoGlState) {
    frame_overlay o;
    o.build(7, 7);
    o.level = 0.0f;
    cue_index = CUE_HOLD;
    test_support::set_foreign_state();
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto pixels = read_pixels();
    const auto state = test_support::gl_state::read();

    o.draw(2.0);
    EXPECT_EQ(o.ticks_done, 140.0);  // the steps still run
    EXPECT_EQ(test_support::gl_state::read(), state);
    EXPECT_EQ(read_pixels(), pixels);
}

TEST_F(OverlayDraw, DrawLeavesAdditiveUntexturedStateAndIdentityMatrices) {
    frame_overlay o;
    o.build(7, 7);
    cue_index = CUE_HOLD;
    test_support::set_foreign_state();

    // The first drawn frame returns 1 and must undo the foreign state, leaving additive,
    // untextured blending, modelview mode and identity projection and modelview matrices.
    EXPECT_EQ(o.draw(0.1), 1);
    EXPECT_EQ(o.ticks_done, 7.0);  // the first drawn frame runs seven steps at once

    const auto s = test_support::gl_state::read();
    EXPECT_TRUE(test_support::is_additive(s, false));
    EXPECT_EQ(s.matrix_mode, GL_MODELVIEW);
    EXPECT_TRUE(test_support::is_identity(s.projection));
    EXPECT_TRUE(test_support::is_identity(s.modelview));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
