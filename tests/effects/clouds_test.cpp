// Cloud effect: greet timing for each program, the shuffle, puff rebirth and
// brightness, the cloud fade, greet travel, frames without a step, and the
// picture on screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effect_fixtures.h"
#include "effects/clouds.h"
#include "platform/runtime_random.h"
#include "script/player.h"
#include "script/variant.h"
#include "support/gl_state.h"

namespace {

// Fixture around one efekt_09; it keeps the program variant that was current when the test began,
// because several tests change that global.
class Clouds : public effect_fixtures::EffectTest {
protected:
    efekt_09 clouds;
    // Read from the global when the fixture is built, before any test body runs; TearDown writes
    // it back so a later test does not inherit console or fullscreen timing.
    show_variant saved_variant = current_variant;

    void TearDown() override {
        current_variant = saved_variant;
        EffectTest::TearDown();
    }
    // Calls tick directly, so the effect's state advances without render's timing and without any
    // GL drawing.
    void steps(int n) {
        for (int i = 0; i < n; ++i) clouds.tick();
    }
    // Adds up the active fields, so the count is exact only while active holds 0 or 1.
    int active_greets() const {
        int n = 0;
        for (const greet_record& g : clouds.greets) n += g.active;
        return n;
    }
    // Puffs far from the viewer and out of the way of the tests' greets.
    void park_puffs() {
        // Gives every puff the same values, x and y 0 and z 100, so the cloud layer is predictable
        // while a greet is drawn.
        for (cloud_puff& p : clouds.puffs) p = cloud_puff{0.0f, 0.0f, 100.0f, 0.0f, 10.0f, 0.1f};
    }
};

// Per program, how many greets are shown, how far apart their delays are, and when the last one
// disappears.
TEST_F(Clouds, GreetTimingDependsOnTheProgram) {
    struct Case {
        show_variant variant;
        int shown;
        int spacing;
    };
    const Case cases[] = {
        {show_variant::console, 12, 40},
        {show_variant::fullscreen, 6, 100},
        {show_variant::windowed, 6, 100},
    };
    for (const Case& c : cases) {
        current_variant = c.variant;
        efekt_09 e;
        // A fixed seed makes the shuffle repeatable; the test still checks only that it is a
        // permutation, not a particular order.
        show_srand(5);
        e.start();

        // Sorting a copy of a permutation of 0..11 gives 0..11 in order, so any duplicate or
        // out-of-range index fails here.
        int sorted[12];
        std::copy(e.order, e.order + 12, sorted);
        std::sort(sorted, sorted + 12);
        for (int i = 0; i < 12; ++i) ASSERT_EQ(sorted[i], i) << "the order is a permutation";

        // Walks the greets in shuffled order: the k-th gets delay 250 + spacing × k, e.g. console
        // k = 3 gives 250 + 40 × 3 = 370.
        for (int k = 0; k < 12; ++k) {
            const greet_record& g = e.greets[e.order[k]];
            if (k < c.shown) {
                EXPECT_EQ(g.active, 1) << k;
                EXPECT_EQ(g.delay, 250 + c.spacing * k) << k;
                EXPECT_EQ(g.z, 100.0f);
                EXPECT_EQ(g.squeeze, 1.0f);
            } else {
                EXPECT_EQ(g.active, 0) << k;
            }
        }

        // The last greet shown starts after its delay and is gone 99 steps later.
        const greet_record& last = e.greets[e.order[c.shown - 1]];
        // For console: 250 + 40 × 11 + 99 = 789 steps; for the other two: 250 + 100 × 5 + 99 =
        // 849.
        const int gone_at = 250 + c.spacing * (c.shown - 1) + 99;
        // sync_index is a global; resetting it keeps fade sync events from earlier tests out of
        // this run.
        sync_index = 0;
        // One step short of the end the greet is still active at z 2; the next step brings it to
        // 1, which ends it dark.
        for (int i = 0; i < gone_at - 1; ++i) e.tick();
        EXPECT_EQ(last.active, 1);
        EXPECT_EQ(last.z, 2.0f);
        e.tick();
        EXPECT_EQ(last.active, 0);
        EXPECT_EQ(last.z, 1.0f);
        EXPECT_EQ(last.brightness, 0.0f);
        // The last greet in the order has the largest delay, so once it is gone no greet should
        // still be active.
        for (const greet_record& g : e.greets) EXPECT_EQ(g.active, 0);
    }
}

// A second start must clear the twelve greets a console start turned on, keeping only the six of
// the windowed program, and must not add puffs beyond 30.
TEST_F(Clouds, ASecondStartLeavesOnlyTheNewGreetsActive) {
    current_variant = show_variant::console;
    clouds.start();
    current_variant = show_variant::windowed;
    clouds.start();
    EXPECT_EQ(active_greets(), 6);
    EXPECT_EQ(clouds.puffs.size(), 30u);
}

// Replays the generator: seed 77, 200 draws taken by the shuffle, then the five draws for puff 0;
// this holds only if the shuffle takes exactly 200 values.
TEST_F(Clouds, StartDrawsFiveValuesPerPuffAfterTheShuffle) {
    show_srand(77);
    for (int i = 0; i < 200; ++i) show_rand();  // the shuffle
    int r[5];
    for (int& v : r) v = show_rand();

    show_srand(77);
    clouds.start();
    const cloud_puff& p = clouds.puffs[0];
    // Radius is 0..39 and the angle is whole degrees turned into radians; e.g. r[1] % 360 = 90
    // gives x near 0 and y equal to the radius.
    const float radius = static_cast<float>(r[0] % 40);
    const float angle = static_cast<float>((r[1] % 360) * 3.14159265358979323846 / 180.0);
    EXPECT_NEAR(p.x, radius * std::cos(angle), 1e-4);
    EXPECT_NEAR(p.y, radius * std::sin(angle), 1e-4);
    // z lies in 0..199, size in 10..39 and speed in 4..23.
    EXPECT_EQ(p.z, static_cast<float>(r[2] % 200));
    EXPECT_EQ(p.size, static_cast<float>(r[3] % 30 + 10));
    EXPECT_EQ(p.speed, static_cast<float>(r[4] % 20 + 4));
    EXPECT_EQ(p.brightness, 0.1f);
    EXPECT_EQ(clouds.fade, 0.0f);
}

// One step per case; the cases expect z to fall by a tenth of the speed, e.g. 100.4 − 0.4 = 100.0,
// and a puff that reaches 1 or less, like 1.5 − 0.5 = 1.0, to come back at z 200 dark.
TEST_F(Clouds, PuffsMoveFadeAndAreRebornAtTheFarEnd) {
    struct Case {
        const char* what;
        float z, speed, brightness;
        float z_after, brightness_after;
    };
    const Case cases[] = {
        {"reborn at the far end", 1.2f, 4.0f, 0.05f, 200.0f, 0.0f},
        {"the middle keeps its brightness", 100.4f, 4.0f, 0.07f, 100.0f, 0.07f},
        {"far: fades in", 160.4f, 4.0f, 0.0f, 160.0f, 0.08f},
        {"just inside the far band", 150.9f, 4.0f, 0.02f, 150.5f, 0.099f},
        {"150 itself keeps its brightness", 150.4f, 4.0f, 0.02f, 150.0f, 0.02f},
        {"near: fades out", 30.4f, 4.0f, 0.1f, 30.0f, 0.058f},
        {"exactly 1 is reborn", 1.5f, 5.0f, 0.0f, 200.0f, 0.0f},
    };
    for (const Case& c : cases) {
        clouds.start();
        cloud_puff& p = clouds.puffs[0];
        // Fixed x and y, so the rebirth cases check the position the step itself chooses.
        p.x = 7.0f;
        p.y = 7.0f;
        p.z = c.z;
        p.speed = c.speed;
        p.brightness = c.brightness;
        steps(1);
        EXPECT_NEAR(p.z, c.z_after, 1e-4) << c.what;
        EXPECT_NEAR(p.brightness, c.brightness_after, 1e-6) << c.what;
        // Only reborn puffs get a new position within radius 40; their speed must carry over.
        if (c.z_after == 200.0f) {
            EXPECT_LT(std::hypot(p.x, p.y), 40.0f) << c.what;
            EXPECT_EQ(p.speed, c.speed) << c.what;
        }
    }
}

TEST_F(Clouds, FadeFollowsItsTwoSyncEvents) {
    struct Case {
        int sync;
        float fade, after_one, after_two;
    };
    const Case cases[] = {
        {24, 0.0f, 0.01f, 0.02f},
        {24, 0.995f, 1.005f, 1.0f},
        {25, 0.5f, 0.49f, 0.48f},
        {25, 0.005f, -0.005f, 0.0f},
        {23, 0.5f, 0.5f, 0.5f},
        {26, 0.3f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        clouds.start();
        clouds.fade = c.fade;
        sync_index = c.sync;
        steps(1);
        EXPECT_NEAR(clouds.fade, c.after_one, 1e-6) << c.sync << " " << c.fade;
        steps(1);
        EXPECT_NEAR(clouds.fade, c.after_two, 1e-6) << c.sync << " " << c.fade;
    }
}

// The first four cases fit brightness = (100 − new z) / 140, e.g. 50 → 49 gives 51/140; squeezing
// starts once z is at or below 50, 0.05 a step, floored at 0.1.
TEST_F(Clouds, GreetsBrightenHoldDimAndSqueeze) {
    struct Case {
        float z, squeeze;
        float brightness_after, squeeze_after;
        int active_after;
    };
    const Case cases[] = {
        {100.0f, 1.0f, 1.0f / 140.0f, 1.0f, 1},
        {51.0f, 1.0f, 50.0f / 140.0f, 1.0f, 1},
        {50.0f, 1.0f, 51.0f / 140.0f, 0.95f, 1},
        {31.0f, 0.5f, 0.5f, 0.45f, 1},   // 30 is not above 30
        {20.0f, 0.12f, 0.45f, 0.1f, 1},  // below 20 it dims; the squeeze floors at 0.1
        {2.0f, 0.1f, 0.0f, 0.1f, 0},     // reaching 1 ends it, dark
    };
    for (const Case& c : cases) {
        clouds.start();
        // Only greets[4] stays active, so no other greet changes during the step.
        for (greet_record& g : clouds.greets) g.active = 0;
        greet_record& g = clouds.greets[4];
        g = greet_record{0, 0, c.z, 0, 0.25f, c.squeeze, 0, 1};
        steps(1);
        EXPECT_EQ(g.z, c.z - 1.0f);
        EXPECT_NEAR(g.brightness, c.brightness_after, 1e-6) << c.z;
        EXPECT_NEAR(g.squeeze, c.squeeze_after, 1e-6) << c.z;
        EXPECT_EQ(g.active, c.active_after) << c.z;
    }

    // A waiting greet only counts down; an inactive one does nothing.
    clouds.start();
    greet_record& waiting = clouds.greets[0];
    waiting = greet_record{0, 0, 100.0f, 0, 0.3f, 1.0f, 2, 1};
    greet_record& idle = clouds.greets[1];
    idle = greet_record{0, 0, 40.0f, 0, 0.3f, 1.0f, 0, 0};
    steps(2);
    EXPECT_EQ(waiting.delay, 0);
    EXPECT_EQ(waiting.z, 100.0f);
    EXPECT_EQ(waiting.brightness, 0.3f);
    EXPECT_EQ(idle.z, 40.0f);
    steps(1);
    EXPECT_EQ(waiting.z, 99.0f);
}

// Every picture the effect loads is plain white, so pixel values show only brightness and fade.
class CloudsOnScreen : public Clouds {
protected:
    void SetUp() override {
        Clouds::SetUp();
        const std::string white = effect_fixtures::banded_png(8, 8, {{255, 255, 255}});
        for (const char* name : {"cloud1.png", "cloud2.png", "g1.png", "g2.png", "g3.png"})
            pictures.add(name, white);
        // load runs after the pictures are registered so it finds all five names.
        clouds.load();
    }
};

// render takes seconds and returns the steps it ran at 70 a second; 0.01 s is under one step, and
// 1.5/70 adds none after the first, so neither may touch GL state or pixels.
TEST_F(CloudsOnScreen, FramesWithoutAStepDrawNothing) {
    // Puts GL into a known state so any change made by render is visible against the saved copy.
    test_support::set_foreign_state();
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto pixels = read_pixels();
    const auto state = test_support::gl_state::read();

    EXPECT_EQ(clouds.render(0.01), 0);  // the first frame, below one step: start only
    EXPECT_TRUE(clouds.started);
    EXPECT_EQ(clouds.ticks_done, 0.0);
    EXPECT_EQ(test_support::gl_state::read(), state);
    EXPECT_EQ(read_pixels(), pixels);
    // The extra 1e-9 keeps 1/70 × 70 from rounding to just under one step.
    EXPECT_EQ(clouds.render(1.0 / 70 + 1e-9), 1);
    EXPECT_EQ(clouds.ticks_done, 1.0);
    EXPECT_EQ(test_support::gl_state::read().lighting, true);  // left on by the draw
    test_support::set_foreign_state();
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(clouds.render(1.5 / 70), 0);  // no new step
    EXPECT_EQ(test_support::gl_state::read(), state);
    EXPECT_EQ(read_pixels(), pixels);
}

// 0.5 s is 35 steps, so this frame does draw.
TEST_F(CloudsOnScreen, DrawEndsWithDepthCullingAndLightingOnAndBlendingOff) {
    clouds.render(0.5);
    const auto s = test_support::gl_state::read();
    EXPECT_FALSE(s.blend);
    EXPECT_TRUE(s.depth_test);
    EXPECT_TRUE(s.cull_face);
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.texture_2d);
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// At 2.0 s (140 steps) with sync 0 the fade stays 0 and no greet has reached its delay of 250, so
// the next step draws nothing.
TEST_F(CloudsOnScreen, CloudsShowOnlyOnceFadedIn) {
    sync_index = 0;
    clouds.render(2.0);  // 140 steps: no greet has moved yet, fade 0
    glClear(GL_COLOR_BUFFER_BIT);
    clouds.render(2.02);
    EXPECT_EQ(lit_count(read_pixels()), 0);

    // Sync 24 over the next hundred-odd steps raises the fade by 0.01 each, which the clamp holds
    // at exactly 1.
    sync_index = 24;
    clouds.render(3.5);  // 105 steps of fade-in: fade 1
    EXPECT_EQ(clouds.fade, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    clouds.render(3.52);
    EXPECT_GT(lit_count(read_pixels()), 100);
}

TEST_F(CloudsOnScreen, AGreetFillsTheMiddleOfTheScreenWhilePassing) {
    clouds.start();
    park_puffs();
    for (greet_record& g : clouds.greets) g.active = 0;
    // One greet at distance 25 (brightness 0.5), squeezed to 0.5: 60 wide,
    // 1.76 high; at 25 ahead that is wider than the view and 0.17 of its height.
    clouds.greets[5] = greet_record{0, 0, 26.0f, 0, 0, 0.55f, 0, 1};
    // The single step moves the greet from z 26 and squeeze 0.55 to the values above before it is
    // drawn.
    clouds.render(1.0 / 70 + 1e-9);
    const auto px = read_pixels();
    // Half-brightness white gives a red near 128 at both edges and the centre of the middle row,
    // since the greet is wider than the view.
    for (float x : {-0.9f, 0.0f, 0.9f}) {
        const auto c = pixel_at(px, x, 0.0f);
        EXPECT_NEAR(c.r, 128, 2) << x;
    }
    // Points half-way up and down lie outside a band 0.17 of the view high, so they stay black.
    EXPECT_EQ(pixel_at(px, 0.0f, 0.5f).r, 0);
    EXPECT_EQ(pixel_at(px, 0.0f, -0.5f).r, 0);
}

}  // namespace

// Cloud pictures lit only in a small shaded rectangle, and one all black.
class CloudsWithMargins : public Clouds {
protected:
    // Cloud pictures are 16 × 8 and lit only inside a rectangle; greets are lit and one extra
    // picture is all black.
    void SetUp() override {
        Clouds::SetUp();
        const effect_fixtures::rgb black{0, 0, 0}, lit{200, 180, 160};
        // Lit in columns x0..x1 and rows y0..y1 (top row first), shaded across.
        auto box = [](int x0, int y0, int x1, int y1) {
            return effect_fixtures::painted_png(16, 8, [=](int x, int y) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                // Colour changes with x and y, so a texture coordinate that lands on the wrong
                // texel shows as a different pixel.
                return inside ? effect_fixtures::rgb{static_cast<uint8_t>(60 + 12 * x), static_cast<uint8_t>(90 + 20 * y), 150}
                              : effect_fixtures::rgb{0, 0, 0};
            });
        };
        pictures.add("cloud1.png", box(5, 1, 9, 2));
        pictures.add("cloud2.png", box(0, 3, 3, 7));
        for (const char* name : {"g1.png", "g2.png", "g3.png"})
            pictures.add(name, effect_fixtures::banded_png(8, 8, {lit}));
        pictures.add("dark.png", effect_fixtures::banded_png(8, 8, {black}));
        clouds.load();
    }
};

// cloud1 columns 5-9 widen by one texel to 4..10, giving s 4/16 to 11/16; rows 1-2 from the top
// are texture rows 5-6, widened to 4..7, giving t 4/8 to 1.
TEST_F(CloudsWithMargins, LitExtentIsTheLitRectangleAndOneTexelOfBlack) {
    struct Case {
        const char* what;
        sprite_extent got;
        sprite_extent want;
    };
    // A texture whose picture fails to load, like a null one, gets the whole 0..1 extent, while an
    // all-black picture gets an empty one.
    ogl_texture missing;
    missing.set_name("data\\nothing.png");
    missing.bind();  // logs "Bad image type", stays without a picture
    const Case cases[] = {
        // The picture's bottom row is the texture's first: rows 1-2 from the top are texture rows 5-6.
        {"cloud1: columns 5-9, rows 1-2", clouds.cloud1_part, {4.0f / 16, 4.0f / 8, 11.0f / 16, 1.0f}},
        {"cloud2: columns 0-3, rows 3-7, at the corner", clouds.cloud2_part, {0.0f, 0.0f, 5.0f / 16, 6.0f / 8}},
        {"all black", lit_extent(load_effect_texture("data\\dark.png", GL_NEAREST).get()), {0, 0, 0, 0}},
        {"no picture: drawn as plain colour, whole", lit_extent(&missing), {0, 0, 1, 1}},
        {"no texture", lit_extent(nullptr), {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.got.s0, c.want.s0) << c.what;
        EXPECT_FLOAT_EQ(c.got.t0, c.want.t0) << c.what;
        EXPECT_FLOAT_EQ(c.got.s1, c.want.s1) << c.what;
        EXPECT_FLOAT_EQ(c.got.t1, c.want.t1) << c.what;
    }
    // Index 2 is the all-black case and index 0 is cloud1.
    EXPECT_TRUE(cases[2].got.empty());
    EXPECT_FALSE(cases[0].got.empty());
}

// Drawing only the lit parts must not change a pixel: puffs near and far,
// small and wider than the view, with and without the trimmed rectangles.
TEST_F(CloudsWithMargins, TrimmedPuffsDrawTheSameFrameAsWholeOnes) {
    // Greets off and fade at 1, so only puffs are drawn; sin and cos spread them, z runs from 3 to
    // 133.5 and size from 6 to 38.
    clouds.start();
    for (greet_record& g : clouds.greets) g.active = 0;
    clouds.fade = 1.0f;
    for (size_t i = 0; i < clouds.puffs.size(); ++i) {
        const float k = static_cast<float>(i);
        clouds.puffs[i] = cloud_puff{std::sin(k) * 12.0f, std::cos(k * 1.7f) * 9.0f, 3.0f + k * 4.5f, 0.0f,
                                     6.0f + static_cast<float>(i % 5) * 8.0f, 0.2f};
    }
    // Kept so each frame starts from the same layout; render's step moves the puffs.
    const std::vector<cloud_puff> laid_out = clouds.puffs;

    // Restoring puffs and ticks_done makes each call run exactly one step from that layout.
    auto frame = [&]() {
        clouds.puffs = laid_out;
        clouds.ticks_done = 0.0;
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(clouds.render(1.0 / 70 + 1e-9), 1);
        return read_pixels();
    };
    const auto trimmed = frame();
    // Default-constructed extents in place of the trimmed ones give the comparison frame.
    clouds.cloud1_part = sprite_extent{};
    clouds.cloud2_part = sprite_extent{};
    const auto whole = frame();
    // Over 1000 lit pixels, so the equality cannot pass on two empty frames.
    EXPECT_GT(lit_count(whole), 1000);
    EXPECT_TRUE(trimmed == whole) << "lit pixels trimmed " << lit_count(trimmed) << ", whole " << lit_count(whole);
}
