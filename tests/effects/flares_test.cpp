// Flare effects: the three members' thresholds, the first active step, the
// particle reseed from the random sequence, and the rings on screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect_fixtures.h"
#include "effects/flares.h"
#include "platform/runtime_random.h"
#include "script/player.h"
#include "support/gl_state.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The three members, with the last sync index at which each stays idle.
struct member {
    const char* name;
    int idle_through;
    std::unique_ptr<flare_effect> (*make)();
};
const member MEMBERS[] = {
    {"efekt_03", 11, [] { return std::unique_ptr<flare_effect>(new efekt_03); }},
    {"efekt_07", 19, [] { return std::unique_ptr<flare_effect>(new efekt_07); }},
    {"efekt_11", 28, [] { return std::unique_ptr<flare_effect>(new efekt_11); }},
};

using Flares = effect_fixtures::EffectTest;

TEST_F(Flares, EachMemberWaitsForItsOwnSyncEvent) {
    for (const member& m : MEMBERS) {
        auto f = m.make();
        f->start();
        const float angle = f->particles[3].angle;
        sync_index = m.idle_through;
        for (int i = 0; i < 100; ++i) f->tick();
        EXPECT_EQ(f->depth, 400.0f) << m.name;
        EXPECT_EQ(f->brightness, 0.0f) << m.name;
        EXPECT_EQ(f->particles[3].angle, angle) << m.name;

        sync_index = m.idle_through + 1;
        f->tick();
        EXPECT_EQ(f->depth, 397.0f) << m.name;
        EXPECT_FLOAT_EQ(f->phase, static_cast<float>(PI / 20)) << m.name;
        EXPECT_FLOAT_EQ(f->brightness, 0.004f) << m.name;
        EXPECT_NEAR(f->centre[0], 6.257f, 1e-3) << m.name;
        EXPECT_EQ(f->centre[1], 0.0f) << m.name;
        EXPECT_NEAR(f->centre[2], 436.508f, 1e-3) << m.name;
        EXPECT_FLOAT_EQ(f->particles[3].angle, angle + f->particles[3].angular_speed) << m.name;
    }
}

TEST_F(Flares, BrightnessOvershootsOnceThenHoldsAtOne) {
    efekt_03 f;
    f.start();
    sync_index = 12;
    f.brightness = 0.998f;
    f.tick();
    EXPECT_FLOAT_EQ(f.brightness, 1.002f);
    f.tick();
    EXPECT_EQ(f.brightness, 1.0f);
    f.tick();
    EXPECT_EQ(f.brightness, 1.0f);
}

TEST_F(Flares, ReseedWithTheLargestRandomValue) {
    efekt_07 f;
    f.start();
    f.reseed(0, [] { return 32767; });
    const flare_particle& p = f.particles[0];
    EXPECT_FLOAT_EQ(p.angle, static_cast<float>(32767 * PI / 32768));
    EXPECT_EQ(p.orbit_radius, 57.0f);
    EXPECT_NEAR(p.angular_speed, -0.0981718f, 1e-7);
    EXPECT_NEAR(p.red, 0.2999908f, 1e-7);
    EXPECT_NEAR(p.green, 0.2999908f, 1e-7);
    EXPECT_NEAR(p.blue, 0.3103132f, 1e-7);
    EXPECT_EQ(p.size, 37.0f);
}

TEST_F(Flares, StartDrawsSevenValuesPerParticleInOrder) {
    show_srand(99);
    int draws[2][7];
    for (auto& particle : draws)
        for (int& r : particle) r = show_rand();

    show_srand(99);
    efekt_11 f;
    f.start();
    ASSERT_EQ(f.particles.size(), 25u);
    for (int i = 0; i < 2; ++i) {
        const int* r = draws[i];
        const flare_particle& p = f.particles[i];
        EXPECT_FLOAT_EQ(p.angle, static_cast<float>(2.0 * r[0] * PI / 65536)) << i;
        EXPECT_EQ(p.orbit_radius, static_cast<float>(r[1] % 10 + 50)) << i;
        EXPECT_FLOAT_EQ(p.angular_speed, static_cast<float>(-(r[2] / 65536.0 * PI / 16))) << i;
        EXPECT_FLOAT_EQ(p.red, static_cast<float>(r[3] / 65536.0 * 0.6)) << i;
        EXPECT_FLOAT_EQ(p.green, static_cast<float>(r[4] / 65536.0 * 0.6)) << i;
        EXPECT_FLOAT_EQ(p.blue, static_cast<float>(r[5] / 63356.0 * 0.6)) << i;
        EXPECT_EQ(p.size, static_cast<float>(r[6] % 30 + 30)) << i;
    }
    // Every particle starts on one half of its orbit and orbits the same way.
    for (const flare_particle& p : f.particles) {
        EXPECT_GE(p.angle, 0.0f);
        EXPECT_LT(p.angle, static_cast<float>(PI));
        EXPECT_LE(p.angular_speed, 0.0f);
    }

    // A second start lays out a fresh set of the same size.
    f.start();
    EXPECT_EQ(f.particles.size(), 25u);
    EXPECT_EQ(f.depth, 400.0f);
}

class FlaresOnScreen : public Flares {
protected:
    void SetUp() override {
        Flares::SetUp();
        pictures.add("flare.png", effect_fixtures::banded_png(8, 8, {{255, 255, 255}}));
    }
    // Renders the effect at 50 frames per second from t0 to t1.
    void run(flare_effect& f, double t0, double t1) {
        for (double t = t0; t <= t1; t += 0.02) f.render(t);
    }
};

TEST_F(FlaresOnScreen, InvisibleBeforeTheEventVisibleAfter) {
    for (const member& m : MEMBERS) {
        auto f = m.make();
        f->load();
        sync_index = m.idle_through;
        glClear(GL_COLOR_BUFFER_BIT);
        run(*f, 0.0, 1.0);
        EXPECT_EQ(lit_count(read_pixels()), 0) << m.name;

        sync_index = m.idle_through + 1;
        run(*f, 1.02, 2.0);  // 70 active steps: brightness 0.28, the centre 290 units ahead
        glClear(GL_COLOR_BUFFER_BIT);
        f->render(2.0);
        const auto px = read_pixels();
        EXPECT_GT(lit_count(px), 20) << m.name;

        const auto s = test_support::gl_state::read();
        EXPECT_TRUE(test_support::is_additive(s, true)) << m.name;
        EXPECT_TRUE(f->flare->uploaded) << m.name;
    }
}

TEST_F(FlaresOnScreen, SpritesFaceTheCameraWithTheirSize) {
    // One particle straight ahead at the centre of the swing: half-size
    // 24 (size 40) at distance 500 from the eye with a 90 degree view.
    efekt_03 f;
    f.load();
    f.start();
    f.particles.resize(1);
    flare_particle& p = f.particles[0];
    p = flare_particle{0.0f, 0.0f, 0.0f, 0.6f, 0.6f, 0.6f, 40.0f};
    f.brightness = 1.0f;
    f.centre[2] = 400.0f;
    f.render(0.0);
    const auto px = read_pixels();
    // Upper ring: y = 40 → 40 / 500 = 0.08; half-size 24 / 500 = 0.048.
    // The camera's right is the scene's -x: the sprite is centred on x = 0.
    EXPECT_EQ(pixel_at(px, 0.0f, 0.08f).r, 255);
    EXPECT_EQ(pixel_at(px, 0.0f, -0.08f).r, 255);
    EXPECT_EQ(pixel_at(px, 0.0f, 0.0f).r, 0);
    EXPECT_EQ(pixel_at(px, 0.07f, 0.08f).r, 0);
    EXPECT_EQ(pixel_at(px, -0.07f, 0.08f).r, 0);
    EXPECT_EQ(pixel_at(px, 0.0f, 0.14f).r, 0);
}

}  // namespace
