// Logo effect: strip fades driven by the sync index, and what the strips
// show on screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "effect_fixtures.h"
#include "effects/logo.h"
#include "script/player.h"
#include "script/show_tables.h"
#include "support/gl_state.h"

namespace {

using effect_fixtures::rgb;

constexpr float F = 0.015f;

class Logo : public effect_fixtures::EffectTest {
protected:
    efekt_01 logo;

    void steps(int n, int sync) {
        sync_index = sync;
        for (int i = 0; i < n; ++i) logo.tick();
    }
};

TEST_F(Logo, NothingChangesBeforePlum1) {
    logo.start();
    steps(500, 0);
    for (int k = 0; k < efekt_01::STRIPS; ++k) {
        EXPECT_EQ(logo.level[k], 0.0f) << k;
        EXPECT_EQ(logo.fade[k], 0.0f) << k;
    }
    EXPECT_EQ(logo.scale, 1.0f);
    EXPECT_EQ(logo.width_scale, 1.0f);
}

TEST_F(Logo, StartLaysTheStripsOutSideBySide) {
    logo.start();
    const float expected[4] = {-0.84f, -0.44f, -0.04f, 0.36f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(logo.strip_x[i], expected[i], 1e-6);
    EXPECT_TRUE(logo.started);
}

TEST_F(Logo, AFadeSetInOneStepActsInTheNext) {
    logo.start();
    steps(1, 1);
    EXPECT_EQ(logo.fade[2], F);
    EXPECT_EQ(logo.level[2], 0.0f);
    steps(1, 1);
    EXPECT_EQ(logo.level[2], F);
    EXPECT_FLOAT_EQ(logo.scale, 1.001f);
    EXPECT_FLOAT_EQ(logo.width_scale, 1.0024f);
}

TEST_F(Logo, LevelsClampToZeroAndOne) {
    struct Case {
        float level, fade, after;
    };
    const Case cases[] = {
        {0.99f, F, 1.0f}, {0.5f, F, 0.515f}, {1.0f, F, 1.0f},
        {0.01f, -F, 0.0f}, {0.5f, -F, 0.485f}, {0.0f, -F, 0.0f},
        {0.3f, 0.0f, 0.3f},
    };
    for (const Case& c : cases) {
        logo.start();
        logo.level[5] = c.level;
        logo.fade[5] = c.fade;
        steps(1, 0);
        EXPECT_FLOAT_EQ(logo.level[5], c.after) << c.level << " " << c.fade;
    }
}

TEST_F(Logo, LaterRulesOverrideEarlierOnes) {
    // Fades after one step at each sync index; + in, - out, 0 untouched.
    struct Case {
        int sync;
        int fades[8];
    };
    const Case cases[] = {
        {1, {0, 0, 1, 0, 0, 0, 0, 0}},
        {4, {1, 1, 1, 1, 0, 0, 0, 0}},
        {5, {-1, 1, 1, -1, 1, 0, 0, 1}},  // fade[3] out although the s > 2 rule set it in
        {6, {-1, -1, -1, -1, 1, 1, 1, 1}},
        {7, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {8, {-1, -1, -1, -1, -1, -1, -1, -1}},  // "plum8" acts like any index above 6
    };
    for (const Case& c : cases) {
        logo.start();
        for (int n = 0; n < 3; ++n) {  // the same in every step
            steps(1, c.sync);
            for (int k = 0; k < 8; ++k) EXPECT_EQ(logo.fade[k], c.fades[k] * F) << "sync " << c.sync << " strip " << k;
        }
    }
}

// The logo over its whole window, with the sync index following the show's
// events as the player would move it, rendered at 50 frames per second.
TEST_F(Logo, StripsComeAndGoWithTheShowsEvents) {
    struct Check {
        double show_time;
        float levels[8];
    };
    const Check checks[] = {
        {4.2, {0, 0, 0, 0, 0, 0, 0, 0}},      // before "plum1"
        {6.4, {0, 1, 1, 0, 0, 0, 0, 0}},      // strips 2 and 1 in
        {10.1, {1, 1, 1, 1, 0, 0, 0, 0}},     // the whole logo
        {12.5, {0, 0, 0, 0, 1, 1, 1, 1}},     // replaced by the second picture
        {14.19, {0, 0, 0, 0, 0, 0, 0, 0}},    // which has faded away
    };
    const double effect_start = 0.1;
    double t = effect_start;
    int sync = 0;
    for (const Check& c : checks) {
        for (; t <= c.show_time; t += 0.02) {
            while (sync + 1 < SYNC_EVENT_COUNT && t >= sync_events[sync + 1].time) ++sync;
            sync_index = sync;
            logo.render(t - effect_start);
        }
        for (int k = 0; k < 8; ++k) EXPECT_EQ(logo.level[k], c.levels[k]) << "at " << c.show_time << " strip " << k;
    }
    EXPECT_GT(logo.scale, 1.3f);  // grows from "plum1" on: 0.035 per second
}

class LogoPictures : public Logo {
protected:
    // Four bands per picture, so each strip shows one colour.
    const std::vector<rgb> logo_bands{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const std::vector<rgb> second_bands{{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 0, 255}};

    void SetUp() override {
        Logo::SetUp();
        pictures.add("davudemo.png", effect_fixtures::banded_png(16, 8, logo_bands));
        pictures.add("goodluck.png", effect_fixtures::banded_png(16, 8, second_bands));
        logo.load();
    }
};

TEST_F(LogoPictures, BlackBeforePlum1) {
    sync_index = 0;
    logo.render(0.0);
    logo.render(4.0);
    EXPECT_EQ(lit_count(read_pixels()), 0);
}

TEST_F(LogoPictures, EachStripShowsItsColumnOfItsPicture) {
    // Strip centres at x = -0.64, -0.24, 0.16, 0.56 with the start values.
    const float centre_x[4] = {-0.64f, -0.24f, 0.16f, 0.56f};
    for (int k = 0; k < efekt_01::STRIPS; ++k) {
        glClear(GL_COLOR_BUFFER_BIT);
        logo.start();
        logo.level[k] = 1.0f;
        logo.render(0.0);
        const auto px = read_pixels();
        const rgb want = k < 4 ? logo_bands[k] : second_bands[k - 4];
        for (int i = 0; i < 4; ++i) {
            const rgb got = pixel_at(px, centre_x[i], -0.1f);
            if (i == k % 4) {
                EXPECT_EQ(got.r, want.r) << "strip " << k;
                EXPECT_EQ(got.g, want.g) << "strip " << k;
                EXPECT_EQ(got.b, want.b) << "strip " << k;
            } else {
                EXPECT_EQ(got.r + got.g + got.b, 0) << "strip " << k << " lit strip " << i;
            }
        }
        // Above the strips (top edge at 0.7) nothing.
        EXPECT_EQ(pixel_at(px, centre_x[k % 4], 0.8f).r, 0) << "strip " << k;
    }
}

TEST_F(LogoPictures, StartSetsAdditiveTexturedStateAndUnloadDeletesTheTextures) {
    test_support::set_foreign_state();
    logo.render(0.0);
    const auto s = test_support::gl_state::read();
    EXPECT_TRUE(test_support::is_additive(s, true));
    EXPECT_TRUE(test_support::is_identity(s.projection));
    EXPECT_TRUE(test_support::is_identity(s.modelview));

    ASSERT_TRUE(logo.logo && logo.second_picture);
    const GLuint names[2] = {logo.logo->gl_name, logo.second_picture->gl_name};
    EXPECT_TRUE(logo.logo->uploaded);
    EXPECT_TRUE(logo.second_picture->uploaded);
    EXPECT_TRUE(glIsTexture(names[0]));
    logo.unload();
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_FALSE(glIsTexture(names[1]));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
