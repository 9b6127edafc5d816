// The veil of soft vertical light bars drawn additively over every drawn
// frame, faded, laid out into a white wall and broken apart by the overlay cues.
#pragma once

class frame_overlay {
public:
    frame_overlay();
    ~frame_overlay();
    frame_overlay(const frame_overlay&) = delete;
    frame_overlay& operator=(const frame_overlay&) = delete;

    void build(int group_count, int bars_per_group);
    // Runs the steps due at absolute show time t, then draws. Always 1.
    int draw(double t);
};

extern frame_overlay the_frame_overlay;
