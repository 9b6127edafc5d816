// A real-time player draws each frame for the moment it will be seen, not the
// moment its drawing began: the picture otherwise trails the sound by the
// time a frame takes to draw and hand to the screen (measured from outside,
// 8 to 45 ms with llvmpipe on the desktop). That time is learned from the
// frames themselves, smoothed so that one slow frame does not throw the next
// about, and capped. The page's swap returns before the browser has drawn
// the frame: there the browser's own drawing time, learned a frame later, and
// the display frame its compositor takes are added to the page's part.
// Captures and seeks draw exact times and do not use it.
#pragma once

class present_lead {
public:
    static constexpr double MAX_LEAD = 0.250;  // seconds
    static constexpr double WEIGHT = 0.1;      // of the newest frame in the smoothed figure

    // Show time to draw for when the clock says `t`: t plus the lead, never
    // before a time already given (the lead may shrink).
    double time_for(double t);
    // A frame was handed to the screen `seconds` after it began.
    void presented(double seconds);
    double seconds() const { return lead_; }
    // A new run: the times start again (the learned lead stays).
    void restart() { given_ = -1.0; }

private:
    double lead_ = 0.0;
    double given_ = -1.0;
};
