// The cloud effect: shuffled greet timing (twelve or six greets by program),
// puffs reborn at the far end of the tunnel, and the additive sprites.
#include "effects/clouds.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>

#include "effects/effect_support.h"
#include "platform/runtime_random.h"
#include "script/cursors.h"
#include "script/variant.h"

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr int CLOUDS_FADE_IN = 24;   // "clouds- fade in"
constexpr int CLOUDS_FADE_OUT = 25;  // "clouds- fade out"
constexpr float STRIP_HEIGHT = 0.2265625f;  // of each greet strip in texture rows
}  // namespace

efekt_09::efekt_09() {
    for (int i = 0; i < GREET_COUNT; ++i) order[i] = i;
}

void efekt_09::load() {
    cloud1 = load_effect_texture("data\\cloud1.png", GL_NEAREST);
    cloud2 = load_effect_texture("data\\cloud2.png", GL_NEAREST);
    cloud1_part = lit_extent(cloud1.get());
    cloud2_part = lit_extent(cloud2.get());
    g1 = load_effect_texture("data\\g1.png", GL_LINEAR);
    g2 = load_effect_texture("data\\g2.png", GL_LINEAR);
    g3 = load_effect_texture("data\\g3.png", GL_LINEAR);
}

void efekt_09::unload() {}

// A fresh place across the tunnel: two draws, radius then angle.
void efekt_09::rebirth_position(cloud_puff& p) {
    // Radius 0 to 39 and a whole-degree angle put puffs in a disc around the tunnel's axis; the
    // two show_rand draws always happen in this order.
    const int radius = show_rand() % 40;
    const float angle = static_cast<float>((show_rand() % 360) * PI / 180.0);
    p.x = static_cast<float>(radius * std::cos(angle));
    p.y = static_cast<float>(radius * std::sin(angle));
}

void efekt_09::start() {
    started = true;
    fade = 0.0f;

    // A hundred random swaps of order; below, its first shown entries pick which greets appear and
    // in what sequence.
    for (int n = 0; n < 100; ++n) {
        const int i = show_rand() % GREET_COUNT;
        const int j = show_rand() % GREET_COUNT;
        std::swap(order[i], order[j]);
    }
    // Greets not activated below stay silent, also after an earlier start.
    for (greet_record& g : greets) g.active = 0;
    const int shown = greet_count(current_variant);
    const int spacing = greet_spacing(current_variant);
    for (int k = 0; k < shown; ++k) {
        greet_record& g = greets[order[k]];
        g.active = 1;
        // Greet k waits 250 + spacing * k ticks, so the greets enter one after another.
        g.delay = 250 + spacing * k;
        g.x = 0.0f;
        g.y = 0.0f;
        g.z = 100.0f;
        g.squeeze = 1.0f;
    }

    puffs.assign(PUFF_COUNT, cloud_puff{});  // reuses the array on a second start
    for (cloud_puff& p : puffs) {
        rebirth_position(p);
        // Puffs begin at depths 0 to 199, sizes 10 to 39 and speeds 4 to 23, so the tunnel is full
        // from the first frame.
        p.z = static_cast<float>(show_rand() % 200);
        p.size = static_cast<float>(show_rand() % 30 + 10);
        p.speed = static_cast<float>(show_rand() % 20 + 4);
        p.brightness = 0.1f;
    }
}

std::vector<effect_reaction> efekt_09::reactions() const {
    return {{CLOUDS_FADE_IN, "the clouds fade in"}, {CLOUDS_FADE_OUT, "the clouds fade out"}};
}

void efekt_09::tick() {
    // Fading moves 0.01 a tick, about 100 ticks from dark to full, and only while the sync index
    // names a fade.
    if (sync_index == CLOUDS_FADE_IN) {
        if (fade < 1.0f)
            fade += 0.01f;
        else
            fade = 1.0f;
    }
    if (sync_index == CLOUDS_FADE_OUT) {
        if (fade > 0.0f)
            fade -= 0.01f;
        else
            fade = 0.0f;
    }

    for (cloud_puff& p : puffs) {
        // Speed 4 to 23 moves a puff 0.4 to 2.3 units a tick toward the eye; at depth 1 or nearer
        // it goes back to 200 at a new place.
        p.z -= p.speed / 10.0f;
        if (p.z <= 1.0f) {
            p.z = 200.0f;
            rebirth_position(p);
        }
        // Brightness ramps from 0 at depth 200 to 0.1 at 150, and from about 0.1 at 50 down to 0
        // at 1; in between it keeps its last value. A puff at 175 gets 25 / 500 = 0.05.
        if (p.z > 150.0f) p.brightness = (200.0f - p.z) / 500.0f;
        if (p.z < 50.0f) p.brightness = (p.z - 1.0f) / 500.0f;
        if (p.brightness < 0.0f) p.brightness = 0.0f;
    }

    for (greet_record& g : greets) {
        if (!g.active) continue;
        if (g.delay > 0) {
            --g.delay;
            continue;
        }
        // A greet takes 99 ticks from depth 100 to 1, where it goes inactive.
        g.z -= 1.0f;
        if (g.z <= 1.0f) g.active = 0;
        g.brightness = 0.5f;
        // At depth 99 brightness is 1 / 140, at 31 about 0.49, from 20 to 30 it stays 0.5, and at
        // 19 it is 18 / 40 = 0.45.
        if (g.z > 30.0f) g.brightness = (100.0f - g.z) / 140.0f;
        if (g.z < 20.0f) g.brightness = (g.z - 1.0f) / 40.0f;
        if (g.z < 50.0f) {
            // Squeeze loses 0.05 a tick once nearer than 50, reaching the 0.1 floor after about 18
            // ticks.
            g.squeeze -= 0.05f;
            if (g.squeeze < 0.1f) g.squeeze = 0.1f;
        }
        if (g.brightness < 0.0f) g.brightness = 0.0f;
    }
}

// Runs the same catch_up as render without drawing, with the same 0 or 1 result.
int efekt_09::advance(double t) { return catch_up(t) == 0 ? 0 : 1; }

// Clears what start and tick built, leaving the effect as the constructor did, textures aside.
void efekt_09::rewind() {
    EFEKT::rewind();
    fade = 0.0f;
    puffs.clear();
    for (greet_record& g : greets) g = greet_record{};
    for (int i = 0; i < GREET_COUNT; ++i) order[i] = i;
}

int efekt_09::render(double t) {
    if (catch_up(t) == 0) return 0;

    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);

    camera.set_eye(0.0f, 0.0f, 0.0f);
    camera.set_target(0.1f, 0.1f, 10.1f);
    camera.hfov = 1.0471976f;  // pi/3
    camera.vfov = 0.7853982f;  // pi/4
    camera.apply(0.0);

    draw();
    return 1;
}

void efekt_09::draw() {
    set_additive_textured_state();
    const sprite_axes a = camera_sprite_axes(camera);

    struct batch {
        ogl_texture* texture;
        const sprite_extent& part;
        int first, end;
    };
    // Puffs 0 to 19 use cloud1 and the rest cloud2; the loop also stops at puffs.size(), so after
    // rewind nothing is drawn.
    const batch clouds[] = {{cloud1.get(), cloud1_part, 0, 20}, {cloud2.get(), cloud2_part, 20, PUFF_COUNT}};
    for (const batch& c : clouds) {
        if (c.texture)
            c.texture->bind();
        else
            glBindTexture(GL_TEXTURE_2D, 0);
        glBegin(GL_QUADS);
        for (int i = c.first; i < c.end && i < static_cast<int>(puffs.size()); ++i) {
            const cloud_puff& p = puffs[i];
            const float v = fade * p.brightness;
            if (v <= 0.0f || c.part.empty()) continue;  // would add nothing
            glColor4f(v, v, v, 1.0f);
            emit_sprite(a, p.x, p.y, p.z, p.size, c.part);
        }
        glEnd();
    }

    const float* r = a.right;
    const float* u = a.up;
    ogl_texture* pictures[] = {g1.get(), g2.get(), g3.get()};
    for (int picture = 0; picture < 3; ++picture) {
        if (pictures[picture])
            pictures[picture]->bind();
        else
            glBindTexture(GL_TEXTURE_2D, 0);
        glBegin(GL_QUADS);
        for (int j = 0; j < 4; ++j) {
            // Each greet texture holds four strips: picture p, strip j is greet p * 4 + j, its
            // strip running down from texture row 1 - 0.2265625 * j.
            const greet_record& g = greets[picture * 4 + j];
            if (!g.active) continue;
            const float t0 = 1.0f - STRIP_HEIGHT * j;
            const float t1 = 1.0f - STRIP_HEIGHT * (j + 1);
            // Width 30 / squeeze grows from 30 to 300 as squeeze falls to 0.1, while h shrinks
            // from 3.515625 to 0.3515625.
            const float w = 30.0f / g.squeeze;
            const float h = 105.46875f / w;  // the strip keeps its area while it widens
            glColor4f(g.brightness, g.brightness, g.brightness, 1.0f);
            glTexCoord2f(0.0f, t0);
            // Corners are offsets along the camera's right and up axes around (0, 0, z), so each
            // strip faces the camera.
            glVertex3f(-w * r[0] + h * u[0], -w * r[1] + h * u[1], g.z - w * r[2] + h * u[2]);
            glTexCoord2f(1.0f, t0);
            glVertex3f(w * r[0] + h * u[0], w * r[1] + h * u[1], g.z + w * r[2] + h * u[2]);
            glTexCoord2f(1.0f, t1);
            glVertex3f(w * r[0] - h * u[0], w * r[1] - h * u[1], g.z + w * r[2] - h * u[2]);
            glTexCoord2f(0.0f, t1);
            glVertex3f(-w * r[0] - h * u[0], -w * r[1] - h * u[1], g.z - w * r[2] - h * u[2]);
        }
        glEnd();
    }

    // Leaves blending off and depth test, culling and lighting on, whatever they were before
    // render.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}
