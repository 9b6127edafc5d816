// The effect interface every part of the show implements, and the fixed-rate
// catch-up they share: `tick_rate` simulation steps per second of effect time,
// whatever the frame rate.
#pragma once

#include <string>
#include <vector>

// A sync event an effect reacts to: its index in the sync table (effects
// follow events by index, not by time or label) and what the effect does then.
struct effect_reaction {
    int index;
    std::string what;
};

class EFEKT {
public:
    bool started = false;
    double ticks_done = 0.0;
    int tick_rate = 70;

    virtual ~EFEKT() = default;
    // Draws one frame at t seconds since the effect's own start; 1 = drew, 0 = nothing.
    virtual int render(double t) = 0;
    virtual void start() = 0;   // first frame: OpenGL state and initial values; sets started
    virtual void load() = 0;    // resources, at show initialisation
    virtual void unload() = 0;  // releases what load took, when the effect's time is over
    virtual void tick() = 0;    // one simulation step

    // The sync events the steps react to, read from the same numbers the
    // steps compare sync_index with; none by default.
    virtual std::vector<effect_reaction> reactions() const { return {}; }

    // What render does to the effect's own state, without drawing: the
    // catch-up and whatever render keeps from one frame to the next. The
    // show is replayed through this to reach a time exactly as a run from 0
    // would; the result is the one render would give.
    virtual int advance(double t) {
        catch_up(t);
        return 1;
    }
    // Back to the state after load, before the first start, so that a replay
    // from 0 gives the same frames again. Effects whose start builds on what
    // it finds put that back here too.
    virtual void rewind() {
        started = false;
        ticks_done = 0.0;
    }

protected:
    // Start on the first frame, then run the steps due at effect time t.
    // Returns the number of steps run in this call.
    int catch_up(double t) {
        if (!started) start();
        const int n = static_cast<int>(tick_rate * t);
        int ran = 0;
        while (ticks_done < n) {
            ticks_done += 1.0;
            tick();
            ++ran;
        }
        return ran;
    }
};
