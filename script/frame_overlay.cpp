// The frame overlay: bars that chase random targets, the cue-driven level,
// the white-wall layout and its flash, and the additive draw.
#include "script/frame_overlay.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "platform/runtime_random.h"
#include "script/cue_kind.h"
#include "script/cursors.h"

// The one overlay the player draws; it has no bars until show_init builds it.
frame_overlay the_frame_overlay;

namespace {

// One random draw each, in the ranges the bars' formulas use.
float r15() { return show_rand() / 32768.0f; }          // [0, 1)
float r16() { return show_rand() / 65536.0f; }          // [0, 0.5)
float ra() { return show_rand() / 87380.0f + 0.25f; }   // [0.25, 0.625)
float r17() { return show_rand() / 131072.0f; }         // [0, 0.25)

// Acceleration and speed constants of the chased channels.
constexpr float POSITION_ACCEL = 0.00015f, POSITION_SPEED = 0.0015f;  // group position, bar x
constexpr float SHAPE_ACCEL = 0.0015f, SHAPE_SPEED = 0.015f;          // width, brightness

// Steps the level down by speed until it is within speed of value, then sets it to value: level 1,
// value 0.2, speed 0.3 gives 0.7, 0.4, then 0.2. A level already below value is set to it at once.
void fall_to(float& level, const overlay_cue& cue) {
    if (level > cue.value + cue.speed)
        level = static_cast<float>(level - cue.speed);
    else
        level = static_cast<float>(cue.value);
}

// The mirror of fall_to; a level already above value is set to it at once.
void rise_to(float& level, const overlay_cue& cue) {
    if (level < cue.value - cue.speed)
        level = static_cast<float>(level + cue.speed);
    else
        level = static_cast<float>(cue.value);
}

// Bars leaving one screen edge come back at the other: [-1, 1] after the
// same subtractions of 2 a loop would make, without looping.
float wrap_screen_x(float sx) {
    if (sx > 1.0f) sx -= 2.0f * std::ceil((sx - 1.0f) / 2.0f);
    if (sx < -1.0f) sx += 2.0f * std::ceil((-1.0f - sx) / 2.0f);
    return sx;
}

}  // namespace

// Moves first, then tests arrival against the speed just used: v 0, w 0.01, g 0.005 gives v 0.01,
// only 0.005 from g, so true. Speed grows only while under the cap, so it can end one accel step
// above it.
bool overlay_chase(float& v, float& w, float g, float agility, float accel, float speed) {
    v += w;
    if (std::fabs(v - g) < std::fabs(w)) return true;
    if (g > v) {
        if (w < agility * speed) w += agility * accel;
    } else {
        if (w > -agility * speed) w -= agility * accel;
    }
    return false;
}

frame_overlay::frame_overlay() = default;
frame_overlay::~frame_overlay() = default;

void frame_overlay::build(int group_count, int bars_per_group) {
    groups.clear();
    if (group_count < 0) group_count = 0;
    if (bars_per_group < 0) bars_per_group = 0;
    groups.resize(group_count);
    for (overlay_group& g : groups) {
        // Group and bar positions start in [-1, 0), the range draw maps onto the screen as (x +
        // 0.5) * 2.
        g.position = r15() - 1.0f;
        g.velocity = 0.0f;
        g.target = r15() - 1.0f;
        g.agility = ra();
        g.bars.resize(bars_per_group);
        for (overlay_bar& b : g.bars) {
            // Each bar holds still for 360 to 479 steps, about 5.1 to 6.8 s at 70 steps a second.
            b.wait = show_rand() % 120 + 360;
            b.x = r15() - 1.0f;
            b.x_velocity = 0.0f;
            b.x_reached = g.target;
            b.x_agility = ra();
            b.width = r16();
            b.width_velocity = 0.0f;
            b.width_target = r16();
            b.width_agility = ra();
            b.brightness = 0.0f;
            b.brightness_velocity = 0.0f;
            b.brightness_target = r16();
            b.brightness_agility = ra();
        }
    }
}

void frame_overlay::step_group(overlay_group& g) {
    // When the group arrives, it draws a new target and a new agility.
    if (overlay_chase(g.position, g.velocity, g.target, g.agility, POSITION_ACCEL, POSITION_SPEED)) {
        g.target = r15() - 1.0f;
        g.agility = ra();
    }
    for (overlay_bar& b : g.bars) {
        if (b.wait > 0) {
            --b.wait;
            continue;
        }
        // Bars chase the group's target, not its position, so a new target reaches every moving
        // bar in the same step.
        if (overlay_chase(b.x, b.x_velocity, g.target, b.x_agility, POSITION_ACCEL, POSITION_SPEED)) {
            b.x_reached = g.target;
            b.x_agility = ra();
        }
        if (overlay_chase(b.brightness, b.brightness_velocity, b.brightness_target, b.brightness_agility,
                          SHAPE_ACCEL, SHAPE_SPEED)) {
            b.brightness_target = r16();
            b.brightness_agility = ra();
        }
        if (overlay_chase(b.width, b.width_velocity, b.width_target, b.width_agility, SHAPE_ACCEL, SHAPE_SPEED)) {
            b.width_target = r16();
            b.width_agility = ra();
        }
    }
}

// Lays every bar side by side over twice the screen's width: with brightness 1
// and level 10 they add up to a uniformly white wall.
void frame_overlay::lay_out() {
    // Set even when there are no bars, so a following flash still takes effect.
    laid_out = true;
    int n = 0;
    for (const overlay_group& g : groups) n += static_cast<int>(g.bars.size());
    if (n == 0) return;
    // With the 7 by 7 build, n is 49 and step is 2/49. x runs from -2 + step/2 to just below 0,
    // twice the screen's span once mapped. Each bar's drawn half-width, 5 * step * 0.2, is half
    // the screen spacing 2 * step, so neighbouring bars touch.
    const float step = 2.0f / n;
    float p = 0.5f * step - 2.0f;
    for (overlay_group& g : groups) {
        for (overlay_bar& b : g.bars) {
            b.x = p;
            b.x_velocity = 0.0f;
            b.x_agility = r17() + 0.05f;
            b.width = 5.0f * step;
            b.width_velocity = 0.0f;
            b.width_agility = r17() + 0.05f;
            b.brightness = 1.0f;
            b.brightness_velocity = 0.0f;
            b.brightness_agility = ra();
            p += step;
        }
    }
}

void frame_overlay::step(const overlay_cue& cue) {
    // Under a layout cue the bars are not stepped, which keeps the wall still.
    if (cue.kind != KIND_LAYOUT)
        for (overlay_group& g : groups) step_group(g);

    switch (cue.kind) {
    case KIND_FALL:
        fall_to(level, cue);
        break;
    case KIND_RISE:
        rise_to(level, cue);
        break;
    case KIND_FLASH:
        // A flash right after a layout clears laid_out and puts the level at 10, where each wall
        // bar draws at brightness 1. Any other flash, and every later step of this one, falls like
        // KIND_FALL.
        if (laid_out) {
            // The clear colour is set inside the step, so a replay through catch_up sets it too.
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            laid_out = false;
            level = 10.0f;
        } else {
            fall_to(level, cue);
        }
        break;
    case KIND_LAYOUT:
        if (!laid_out) lay_out();
        break;
    default:  // KIND_HOLD
        break;
    }
}

void frame_overlay::rewind() {
    ticks_done = 0.0;
    laid_out = false;
    level = 1.0f;
    groups.clear();
}

void frame_overlay::catch_up(double t, const overlay_cue& cue) {
    // Steps are counted from show time 0: at t 2.5 s and 70 steps a second, n is 175. Every step
    // due since the last call runs under the one cue passed in.
    const int n = static_cast<int>(tick_rate * t);
    while (ticks_done < n) {
        ticks_done += 1.0;
        step(cue);
    }
}

int frame_overlay::draw(double t) { return draw(t, current_overlay_cue(show_tables())); }

int frame_overlay::draw(double t, const overlay_cue& cue) {
    catch_up(t, cue);

    // The steps have already run, so the overlay keeps time even while it is hidden.
    if (level == 0.0f) return 1;

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    // Identity matrices put the vertices in clip space, so x and y from -1 to 1 span the viewport.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    for (const overlay_group& g : groups) {
        glBegin(GL_QUADS);
        for (const overlay_bar& bar : g.bars) {
            const float sx = wrap_screen_x((bar.x + 0.5f) * 2.0f);
            const float h = bar.width * 0.2f;
            const float b = level * 0.1f * bar.brightness;
            if (b > 0.0f) {
                glColor3f(b, b, b);
                glVertex2f(sx - h, -1.0f);
                glVertex2f(sx + h, -1.0f);
                glVertex2f(sx + h, 1.0f);
                glVertex2f(sx - h, 1.0f);
            }
        }
        glEnd();
    }
    return 1;
}
