// The veil of soft vertical light bars drawn additively over every drawn
// frame, faded, laid out into a white wall and broken apart by the overlay cues.
#pragma once

#include <vector>

struct overlay_cue;

// One soft bar: it waits, then its x chases its group's target while its
// width and brightness chase targets of their own.
struct overlay_bar {
    int wait;
    float x;
    float x_velocity;
    float x_reached;  // the last group target this bar arrived at (recorded only)
    float x_agility;
    float width;  // drawn half-width = width * 0.2
    float width_velocity;
    float width_target;
    float width_agility;
    float brightness;
    float brightness_velocity;
    float brightness_target;
    float brightness_agility;
};

// A wandering point whose bars follow its target.
struct overlay_group {
    float position;
    float velocity;
    float target;
    float agility;
    std::vector<overlay_bar> bars;
};

// One chase step of a value v with velocity w toward goal g: move, then
// accelerate toward the goal by agility * accel while slower than
// agility * speed. True when this step reached or crossed the goal (the
// velocity is then left as it is and v is not snapped).
bool overlay_chase(float& v, float& w, float g, float agility, float accel, float speed);

class frame_overlay {
public:
    double ticks_done = 0.0;  // counted from show time 0
    int tick_rate = 70;
    bool laid_out = false;  // set by a layout cue, cleared by the following flash
    float level = 1.0f;     // overall brightness factor
    std::vector<overlay_group> groups;

    frame_overlay();
    ~frame_overlay();
    frame_overlay(const frame_overlay&) = delete;
    frame_overlay& operator=(const frame_overlay&) = delete;

    // Allocates the groups and their bars and draws their random initial
    // values from show_rand(). A second build replaces the first.
    void build(int group_count, int bars_per_group);
    // Runs the steps due at absolute show time t under the cue at cue_index
    // (of the tables the show plays), then draws. With level exactly 0 no GL
    // state is touched. Always 1.
    int draw(double t);
    // The same under the given cue.
    int draw(double t, const overlay_cue& cue);
    // Only the steps due at t, drawing nothing (a replay of the show).
    void catch_up(double t, const overlay_cue& cue);
    // Back to the state of static construction; build gives it its bars again.
    void rewind();
    // One fixed-rate step under the given cue.
    void step(const overlay_cue& cue);

private:
    void step_group(overlay_group& g);
    void lay_out();
};

extern frame_overlay the_frame_overlay;
