// The player's lead: frames drawn for the moment they are seen.
#include <gtest/gtest.h>

#include <vector>

#include "shell/present_lead.h"

namespace {

// Frames of the given durations, each starting where the last ended on a
// clock that runs with the wall: the lead after them, and whether the times
// drawn ever went backwards.
struct run_result {
    double lead;
    bool backwards;
};
run_result play(present_lead& lead, const std::vector<double>& durations, double& t) {
    double last = -1.0;
    bool backwards = false;
    for (double d : durations) {
        const double drawn = lead.time_for(t);
        backwards = backwards || drawn < last;
        last = drawn;
        lead.presented(d);
        t += d;
    }
    return {lead.seconds(), backwards};
}

TEST(PresentLead, LearnsTheFramesTimeCappedAndNeverDrawsBackwards) {
    struct case_ {
        const char* name;
        std::vector<double> durations;
        double lead_min, lead_max;
    };
    const std::vector<double> steady(60, 0.020);
    std::vector<double> one_stall = steady;
    one_stall.back() = 1.0;  // one frame held up (a loaded machine): the next frame barely feels it
    std::vector<double> slow_then_fast(60, 0.045);
    slow_then_fast.insert(slow_then_fast.end(), 60, 0.005);  // the lead shrinks as time runs on
    const std::vector<case_> cases = {
        {"steady 20 ms frames", steady, 0.0195, 0.0200},
        {"one frame of a second last", one_stall, 0.020, 0.045},
        {"slow frames, then fast ones", slow_then_fast, 0.005, 0.0065},
        {"every frame slower than the cap", std::vector<double>(80, 0.400), 0.2499, 0.2500},
        {"nothing measurable", {-1.0, 0.0 / 0.0, 1.0 / 0.0 - 1.0 / 0.0}, 0.0, 0.0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        present_lead lead;
        double t = 0.0;
        const run_result r = play(lead, c.durations, t);
        EXPECT_GE(r.lead, c.lead_min);
        EXPECT_LE(r.lead, c.lead_max);
        EXPECT_FALSE(r.backwards);
    }
}

TEST(PresentLead, AShrinkingLeadHoldsTheTimeRatherThanGoBack) {
    present_lead lead;
    double t = 0.0;
    play(lead, std::vector<double>(100, 0.040), t);
    const double before = lead.time_for(t);
    EXPECT_NEAR(before, t + 0.040, 0.001);
    // The clock holds still (music not heard yet after a restart of the
    // device) while frames come fast: the lead shrinks, the time does not.
    for (int i = 0; i < 50; ++i) {
        EXPECT_GE(lead.time_for(t), before);
        lead.presented(0.001);
    }
    // A new run starts its times again.
    lead.restart();
    EXPECT_NEAR(lead.time_for(0.0), lead.seconds(), 1e-12);
}

}  // namespace
