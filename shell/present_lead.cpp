/*
 * Keeps a smoothed, capped frame lead and a show time that never runs backwards.
 */
#include "shell/present_lead.h"

#include <algorithm>
#include <cmath>

double present_lead::time_for(double t) {
    given_ = std::max(given_, t + lead_);
    return given_;
}

void present_lead::presented(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) return;
    lead_ += WEIGHT * (std::min(seconds, MAX_LEAD) - lead_);
}
