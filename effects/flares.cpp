// The flare effects: particle reseeding from the show's random sequence, the
// swing-and-approach step, and the additive sprite rings.
#include "effects/flares.h"

#include <GL/gl.h>

#include <cmath>

#include "effects/effect_support.h"
#include "platform/runtime_random.h"
#include "script/cursors.h"

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr int PARTICLES = 25;
constexpr float RING_HEIGHT = 40.0f;  // the rings lie at y = -40 and y = +40
}  // namespace

// The texture is bound once here, with linear filtering both ways, and unload leaves it in place
// until the effect is destroyed.
void flare_effect::load() { flare = load_effect_texture("DATA\\FLARE.PNG", GL_LINEAR); }

void flare_effect::unload() {}

// The early return also keeps the modulo below away from a zero radius_spread. The seven draws are
// taken in field order, so reordering them changes every particle that a given random sequence
// produces.
void flare_effect::reseed(int i, int (*rnd)()) {
    if (i < 0 || i >= static_cast<int>(particles.size()) || radius_spread <= 0) return;
    flare_particle& p = particles[i];
    p.angle = static_cast<float>(2.0 * rnd() * PI / 65536.0);
    // With start's values and a non-negative draw, this gives 50 + (0..9), so 50 to 59.
    p.orbit_radius = static_cast<float>(rnd() % radius_spread + base_radius);
    p.angular_speed = static_cast<float>(-(rnd() / 65536.0 * 0.19634954084936207));
    p.red = static_cast<float>(rnd() / 65536.0 * 0.6);
    p.green = static_cast<float>(rnd() / 65536.0 * 0.6);
    p.blue = static_cast<float>(rnd() / 63356.0 * 0.6);  // 63356: blue reaches a little above 0.3
    // A size of 30 to 59 is drawn at half-size 18 to 35.4.
    p.size = static_cast<float>(rnd() % 30 + 30);
}

void flare_effect::start() {
    started = true;
    centre[0] = centre[1] = centre[2] = 0.0f;
    depth = 400.0f;
    phase = 0.0f;
    swing_radius = 40.0f;
    brightness = 0.0f;
    count = PARTICLES;
    base_radius = 50.0f;
    radius_spread = 10;
    // The count must be set and the array filled first, because reseed ignores any index past
    // particles.size().
    particles.assign(count, flare_particle{});  // reuses the array on a second start
    for (int i = 0; i < count; ++i) reseed(i, show_rand);
    camera.set_eye(0.0f, 0.1f, -100.0f);
    camera.set_target(0.0f, 0.0f, 0.0f);
}

std::vector<effect_reaction> flare_effect::reactions() const {
    return {{idle_through + 1, "the flares set off"}};
}

void flare_effect::tick() {
    // Until the sync index passes idle_through, the rings sit at the origin with brightness 0.
    // Under additive blending they add nothing to the frame.
    if (sync_index <= idle_through) return;
    // From 400, the depth passes 0 after 134 steps.
    depth -= 3.0f;
    phase = static_cast<float>(phase + 0.15707963267948966);
    // Brightness reaches full after about 250 steps and is then held at exactly 1.
    if (brightness < 1.0f)
        brightness += 0.004f;
    else
        brightness = 1.0f;
    // The centre circles (0, depth) in the x-z plane at swing_radius, which is 40 after start.
    centre[0] = std::sin(phase) * swing_radius;
    centre[2] = depth + std::cos(phase) * swing_radius;
    for (flare_particle& p : particles) p.angle += p.angular_speed;
}

int flare_effect::render(double t) {
    catch_up(t);

    set_additive_textured_state();

    // The camera is applied before the axes are read, since they come from the view matrix that
    // this apply loads.
    camera.apply(0.0);
    const sprite_axes axes = camera_sprite_axes(camera);

    if (flare)
        flare->bind();
    else
        glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_QUADS);
    const float b = brightness;
    for (const flare_particle& p : particles) {
        // With GL_ONE, GL_ONE blending the alpha of 0.2 has no effect. Each channel is brightness
        // times (colour + 0.4), so a red of 0.6 at full brightness gives 1.0.
        glColor4f(b * (p.red + 0.4f), b * (p.green + 0.4f), b * (p.blue + 0.4f), 0.2f);
        const float px = centre[0] + p.orbit_radius * std::sin(p.angle);
        const float pz = centre[2] + p.orbit_radius * std::cos(p.angle);
        const float s = p.size * 0.6f;
        // Each particle is drawn twice at the same x and z, once on each ring.
        emit_sprite(axes, px, -RING_HEIGHT, pz, s);
        emit_sprite(axes, px, RING_HEIGHT, pz, s);
    }
    glEnd();
    return 1;
}
