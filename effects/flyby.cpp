// Scene fly-throughs: path along the camera track, fog fades, the tree.
#include "effects/flyby.h"

#include <GL/gl.h>

#include <iostream>

#include "ogl/camera.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "script/cursors.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPiOver7 = 0.4487989505f;

//                         name        camera      delay div  mul    exp    open close speed  close roll   tree
const flyby_params k02 = {"efekt_02", "Camera01", 0.0, 5.2, 0.0,   true,  9,   11,   0.05f, 0.0f, true,  false};
const flyby_params k04 = {"efekt_04", "Camera02", 0.0, 7.0, 0.0,   true,  13,  15,   0.05f, 0.0f, false, true};
const flyby_params k06 = {"efekt_06", "Camera03", 0.0, 6.0, 0.0,   false, 17,  19,   0.0f,  20.f, false, false};
// With divide_by 0, the path is (t - delay) * 0.125, which reaches the 0.99 cap at t = 7.92.
const flyby_params k08 = {"efekt_08", "Camera04", 0.0, 0.0, 0.125, false, 21,  23,   0.0f,  10.f, false, false};
const flyby_params k10 = {"efekt_10", "Camera05", 0.2, 6.0, 0.0,   true,  26,  28,   0.3f,  0.0f, false, false};

}  // namespace

// The last move runs along the heading left by the turn, so the steps must stay in this order.
void place_tree_turtle(turtle& t) {
    t.move_heading(300.0f);
    t.move_side(250.0f);
    t.turn(0.0f, -kPi / 2.0f, 0.0f);
    t.move_heading(-47.5f);
}

float tree_growth(float sway) {
    // The divisor equals pi/3 + pi/7, so u runs from 1 at sway pi/3 down to 0 at -pi/7, and the
    // growth rises linearly as the sway falls.
    const float u = (sway + kPiOver7) / 1.4959965017f;
    return (1.01f - u) * 0.5f + 0.3f;
}

efekt_02::efekt_02() : flyby_effect(k02) {}
efekt_04::efekt_04() : flyby_effect(k04) {}
efekt_06::efekt_06() : flyby_effect(k06) {}
efekt_08::efekt_08() : flyby_effect(k08) {}
efekt_10::efekt_10() : flyby_effect(k10) {}

void flyby_effect::start() {
    started = true;
    ticks_done = 0.0;
    fog_density = 0.05f;
    fog_distance = 0.05f;
    fog_speed = 0.01f;
    fog_end = 0.0f;
    path = 0.0f;
    roll = 0.0f;
    whiteness = 0.0f;

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

    // The roll is saved only on the first start, so rewind gives back the value from before any
    // roll was applied.
    if (params.rolls && !roll_saved_ && scene) {
        if (auto* c = dynamic_cast<ogl_camera_target*>(scene->find_camera(params.camera))) {
            saved_roll_ = c->roll;
            roll_saved_ = true;
        }
    }
    if (params.grows_tree) {
        place_tree_turtle(tree);
        sway = kPi / 3.0f;
        // The list's tail is noted before growing; if grow_tree changed it, the new tail is taken
        // as the tree's object. Otherwise tree_object_ stays null.
        ogl_list<ogl_object*>::node* last = scene ? scene->objects.members.tail : nullptr;
        grow_tree(tree, scene, 40.0f, kPi / 3.0f, kPi / 3.0f, 0.3f, 0.3f, 0.3f);
        if (scene && scene->objects.members.tail != last) tree_object_ = scene->objects.members.tail->value;
    }
}

void flyby_effect::unload() { regrow_pending(); }

// The flag is cleared first. The turtle is put back where it stood before the skipped advance, and
// the regrowth that advance only stepped through is then done for real.
void flyby_effect::regrow_pending() {
    if (!regrow_pending_) return;
    regrow_pending_ = false;
    for (int c = 0; c < 3; ++c) tree.position[c] = pending_position_[c];
    regrow_tree(tree, tree_growth(pending_sway_), 40.0f, pending_sway_, kPi / 3.0f);
}

void flyby_effect::rewind() {
    EFEKT::rewind();
    regrow_pending_ = false;
    // The tree is deleted only if it is still found in the scene's list, after being unlinked
    // through the list's cursor.
    if (tree_object_ && scene) {
        ogl_list<ogl_object*>& objects = scene->objects.members;
        for (auto* n = objects.head; n; n = n->next) {
            if (n->value != tree_object_) continue;
            objects.cursor = n;
            objects.remove();
            delete tree_object_;
            break;
        }
    }
    tree_object_ = nullptr;
    // A fresh turtle lets the next start place the tree from scratch.
    tree = turtle{};
    if (roll_saved_ && scene) {
        if (auto* c = dynamic_cast<ogl_camera_target*>(scene->find_camera(params.camera))) c->roll = saved_roll_;
    }
}

std::vector<effect_reaction> flyby_effect::reactions() const {
    return {{params.opening_index, "the fog opens"}, {params.closing_index, "the fog closes"}};
}

void flyby_effect::tick() {
    const int s = sync_index;
    // Roll and sway change on every step, whatever the sync index is.
    if (params.rolls) roll += 0.005f;
    if (params.grows_tree) sway -= 0.005f;

    // The fog changes only while sync_index equals the opening or closing index exactly.
    if (s == params.opening_index) {
        if (params.exponential) {
            // Distance grows by a speed that itself grows by speed_step. For efekt_02 the
            // increments are 0.01, 0.06, 0.11 and so on, and the distance snaps to 1000 once it is
            // within one speed step of it.
            if (fog_distance < 1000.0f) {
                fog_distance += fog_speed;
                if (fog_distance > 1000.0f - fog_speed) fog_distance = 1000.0f;
            }
            fog_speed += params.speed_step;
        } else {
            // The linear fog end grows by 10 a step, reaching 2000 after 200 steps.
            fog_end = fog_end < 2000.0f ? fog_end + 10.0f : 2000.0f;
        }
    }
    if (s == params.closing_index) {
        if (params.grows_tree) whiteness = whiteness < 1.0f ? whiteness + 0.01f : 1.0f;
        if (params.exponential) {
            if (fog_distance > 0.05f) {
                fog_distance -= fog_speed;
                if (fog_distance < 0.05f + fog_speed) fog_distance = 0.005f;
            }
            fog_speed = fog_speed > 0.01f ? fog_speed - params.speed_step : 0.01f;
        } else {
            // efekt_06 pulls the end back 20 a step until it is at or below 50, then sets it to 0.
            fog_end = fog_end > 50.0f ? fog_end - params.closing_step : 0.0f;
        }
    }
}

int flyby_effect::render(double t) { return frame(t, true); }

int flyby_effect::advance(double t) { return frame(t, false); }

// Render without drawing keeps the clear colour (efekt_04's: the next clear
// uses it), the camera's roll and the tree's shape, which later frames build on.
int flyby_effect::frame(double t, bool drawing) {
    catch_up(t);

    path = 0.0f;
    // For efekt_02 at t = 2.6 the path is 2.6 / 5.2 = 0.5.
    if (t > params.delay) {
        const double d = t - params.delay;
        path = static_cast<float>(params.divide_by != 0.0 ? d / params.divide_by : d * params.multiply_by);
    }
    if (path > 0.99f) path = 0.99f;
    // Nothing is drawn or advanced while the path is not positive, which also covers NaN.
    if (!(path > 0.0f)) return 1;

    // Without a scene or the camera there is nothing to fly through: say so once.
    ogl_camera* camera = scene ? scene->find_camera(params.camera) : nullptr;
    if (!camera) {
        if (!reported_missing_) {
            std::cout << params.name << ": no scene camera \"" << params.camera << "\"; nothing to draw" << std::endl;
            reported_missing_ = true;
        }
        return 1;
    }

    const float w = whiteness;
    if (params.grows_tree) glClearColor(w, w, w, 1.0f);
    // Without drawing, the state that later frames build on is kept. The tree's regrowth only
    // moves the turtle and is queued as pending.
    if (!drawing) {
        if (params.exponential) fog_density = 1.0f / fog_distance;
        camera->hfov = 1.0471976f;
        camera->vfov = 0.78539819f;
        if (params.rolls) {
            if (auto* target_camera = dynamic_cast<ogl_camera_target*>(camera)) target_camera->roll = roll;
        }
        // Growth stops once the sway falls below -pi/7, where the growth is 0.805.
        if (params.grows_tree && sway >= -kPiOver7) {
            for (int c = 0; c < 3; ++c) pending_position_[c] = tree.position[c];
            pending_sway_ = sway;
            regrow_pending_ = true;
            regrow_tree_moves(tree, tree_growth(sway), 40.0f);
        }
        return 1;
    }
    regrow_pending();
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    // Only efekt_04 fades the fog toward white; the others use black fog.
    const float fog_colour[4] = {params.grows_tree ? w : 0.0f, params.grows_tree ? w : 0.0f,
                                 params.grows_tree ? w : 0.0f, 1.0f};
    glEnable(GL_FOG);
    if (params.exponential) {
        glFogi(GL_FOG_MODE, GL_EXP2);
        glFogfv(GL_FOG_COLOR, fog_colour);
        // A distance of 0.05 gives a density of 20; a distance of 1000 gives 0.001.
        fog_density = 1.0f / fog_distance;
        glFogf(GL_FOG_DENSITY, fog_density);
    } else {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, fog_colour);
        glFogf(GL_FOG_START, -1.0f);
        // With fog_end at 0 after start, everything is fully fogged until the fog opens.
        glFogf(GL_FOG_END, fog_end);
    }

    camera->hfov = 1.0471976f;
    camera->vfov = 0.78539819f;
    camera->apply(static_cast<double>(path));
    if (params.rolls) {
        if (auto* target_camera = dynamic_cast<ogl_camera_target*>(camera)) target_camera->roll = roll;
    }

    if (params.grows_tree && sway >= -kPiOver7) regrow_tree(tree, tree_growth(sway), 40.0f, sway, kPi / 3.0f);

    draw(scene);
    // Fog is turned off again so that later effects are not fogged.
    glDisable(GL_FOG);
    return 1;
}
