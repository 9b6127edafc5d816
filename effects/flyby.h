// The five flights through the scene along its keyframed cameras, under a fog
// that opens and closes with the voice passages of the music. One design; the
// members differ only in the numbers of their table (camera, timing, fog kind,
// the sync events that open and close the fog) and in two extras: efekt_02
// rolls its camera, efekt_04 grows a swaying tree and fades to white.
#pragma once

#include "ogl/tree.h"
#include "script/effect.h"

class ogl_scene;
class ogl_object;

struct flyby_params {
    const char* name;         // for the log
    const char* camera;       // the scene camera flown
    double delay;             // seconds before the path starts
    double divide_by;         // path = (t - delay) / divide_by ...
    double multiply_by;       // ... or (t - delay) * multiply_by when divide_by is 0
    bool exponential;         // GL_EXP2 fog by distance; else GL_LINEAR fog by its end
    int opening_index;        // sync_index while the fog opens
    int closing_index;        // sync_index while it closes
    float speed_step;         // exponential: change of fog speed per step
    float closing_step;       // linear: fog end pulled back per closing step
    bool rolls;               // efekt_02: the camera rolls slowly
    bool grows_tree;          // efekt_04: tree, white fade, own clear colour
};

class flyby_effect : public EFEKT {
public:
    ogl_scene* scene = nullptr;  // shared, not owned; set by show_init
    float fog_density = 0.05f;   // exponential: last density given to OpenGL
    float fog_distance = 0.05f;  // exponential: 1 / density; grows to open
    float fog_speed = 0.01f;     // exponential: change of distance per step
    float fog_end = 0.0f;        // linear: where the fog is complete
    float path = 0.0f;           // position along the camera's path, 0 .. 0.99
    float roll = 0.0f;           // efekt_02
    float whiteness = 0.0f;      // efekt_04: grey of fog and clear colour
    turtle tree;                 // efekt_04
    float sway = 0.0f;           // efekt_04: third-branch angle of the regrowth

    explicit flyby_effect(const flyby_params& p) : params(p) {}
    int render(double t) override;
    void start() override;
    void load() override {}
    void unload() override;  // efekt_04: the tree takes the shape later effects see
    void tick() override;
    std::vector<effect_reaction> reactions() const override;
    int advance(double t) override;  // render's path, roll and tree, without drawing
    // Also takes the grown tree out of the scene and gives the camera back
    // the roll it had before the first start.
    void rewind() override;

    const flyby_params& params;

private:
    int frame(double t, bool drawing);
    void regrow_pending();
    bool reported_missing_ = false;
    // A regrowth advance only stepped through: the turtle's place before it
    // and its sway, done for real before the tree is next seen.
    bool regrow_pending_ = false;
    float pending_position_[3] = {};
    float pending_sway_ = 0.0f;
    ogl_object* tree_object_ = nullptr;  // what grow_tree added to the scene
    bool roll_saved_ = false;
    float saved_roll_ = 0.0f;
};

// efekt_04's tree: the turtle stood on the ground at (-250, -300) growing up
// the scene's z, and the growth that goes with a sway angle (0.305 at pi/3,
// 0.805 at -pi/7). Used by the effect and by the data pack's contact sheet.
void place_tree_turtle(turtle& t);
float tree_growth(float sway);

class efekt_02 : public flyby_effect {
public:
    efekt_02();
};
class efekt_04 : public flyby_effect {
public:
    efekt_04();
};
class efekt_06 : public flyby_effect {
public:
    efekt_06();
};
class efekt_08 : public flyby_effect {
public:
    efekt_08();
};
class efekt_10 : public flyby_effect {
public:
    efekt_10();
};
