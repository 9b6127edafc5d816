// The schedule player over the show's own tables, with recording effects in
// place of the real ones so that the order of calls can be checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/effect.h"
#include "script/player.h"

namespace {

// One log shared by every recording effect, so the tests can check the order of calls across
// effects; SetUp clears it before each test.
std::vector<std::string> calls;

class recording_effect : public EFEKT {
public:
    explicit recording_effect(std::string n, int result = 1) : name(std::move(n)), result(result) {}
    std::string name;
    // The value render returns: at 0.1 s a 1 makes play_frame give 2, and a 0 makes it give 1.
    int result;
    int ticks = 0;
    int renders = 0;
    double last_t = -1.0;
    // Stays -1 until the first render, which stores the player's sync_index at that moment.
    int sync_at_first_render = -1;

    int render(double t) override {
        // Steps come before the render: at one step per 1/70 s, catching up to t = 0.5 gives 35
        // ticks.
        catch_up(t);
        if (renders++ == 0) sync_at_first_render = sync_index;
        last_t = t;
        calls.push_back(name + ".render");
        return result;
    }
    void start() override {
        started = true;
        calls.push_back(name + ".start");
    }
    void load() override { calls.push_back(name + ".load"); }
    void unload() override { calls.push_back(name + ".unload"); }
    void tick() override { ++ticks; }
};

// The show's schedule with recording effects at the same start times.
class PlayerTest : public ::testing::Test {
protected:
    // Built whole in SetUp before any address is taken, so the pointers in table stay valid.
    std::vector<recording_effect> effects;
    schedule_entry table[SCHEDULE_COUNT];
    player_tables tables;

    void SetUp() override {
        calls.clear();
        // Resets the global cursors, so each test starts with schedule_index, sync_index and
        // cue_index at 0.
        reset_player();
        for (int i = 0; i < 11; ++i) effects.emplace_back("e" + std::to_string(i + 1));
        for (int i = 0; i < SCHEDULE_COUNT; ++i) {
            // Entry i gets recording effect i, and the null end entries stay null; ShowTablesTest
            // checks that entries 11 and 12 are null and that the eleven effects are distinct.
            table[i].effect = schedule[i].effect ? &effects[i] : nullptr;
            table[i].start = schedule[i].start;
        }
        tables = {table, sync_events, SYNC_EVENT_COUNT, overlay_cues, OVERLAY_CUE_COUNT};
    }
    int frame(double t) { return play_frame(tables, t, false); }
};

TEST_F(PlayerTest, BeforeFirstStartNothingMoves) {
    EXPECT_EQ(frame(0.05), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(sync_index, 0);
    EXPECT_EQ(cue_index, 0);
    EXPECT_EQ(schedule_index, 0);
}

TEST_F(PlayerTest, StartTimeItselfMakesTheEntryCurrentAndMovesAllThreeCursors) {
    EXPECT_EQ(frame(0.1), 2);
    // At 14.2 the current entry becomes the one with that exact start, so e2's first render gets
    // time 0 and sees sync_index already moved to 9.
    EXPECT_EQ(frame(14.2), 2);
    EXPECT_EQ(schedule_index, 1);
    EXPECT_EQ(sync_index, 9);
    EXPECT_EQ(cue_index, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"e1.start", "e1.render", "e1.unload", "e2.start", "e2.render"}));
    EXPECT_DOUBLE_EQ(effects[1].last_t, 0.0);
    EXPECT_EQ(effects[1].sync_at_first_render, 9);
}

TEST_F(PlayerTest, JumpUnloadsPassedEffectsInOrderAndCatchesUp) {
    frame(10.0);
    calls.clear();
    EXPECT_EQ(frame(30.0), 2);
    // From 10 s straight to 30 s, each passed effect is unloaded in schedule order before e4
    // starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"e1.unload", "e2.unload", "e3.unload", "e4.start", "e4.render"}));
    EXPECT_FALSE(effects[1].started);
    EXPECT_FALSE(effects[2].started);
    // e4 renders at 1.0, so its entry started at 29.0, and one second of catch-up gives 70 ticks.
    EXPECT_DOUBLE_EQ(effects[3].last_t, 1.0);
    EXPECT_EQ(effects[3].ticks, 70);
    EXPECT_EQ(sync_index, 13);
}

TEST_F(PlayerTest, EndMarkerEndsTheShowAfterUnloadingTheLastEffect) {
    frame(85.0);
    calls.clear();
    // The end marker at 90 s makes play_frame give 0 after unloading e11.
    EXPECT_EQ(frame(90.0), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"e11.unload"}));
    EXPECT_EQ(sync_index, 29);
    EXPECT_EQ(cue_index, 16);
    EXPECT_EQ(frame(500.0), 0);  // the cursor stays on the marker
    EXPECT_EQ(schedule_index, 11);
}

TEST_F(PlayerTest, EffectThatDrewNothingGivesOne) {
    effects[0].result = 0;
    EXPECT_EQ(frame(1.0), 1);
}

TEST_F(PlayerTest, EveryEffectRendersOnlyInItsWindow) {
    // Walk the whole show at 60 frames per second: each effect starts once,
    // renders only between its start and the next entry, and is unloaded once.
    for (int f = 0; f <= 90 * 60; ++f) frame(f / 60.0);
    for (int i = 0; i < 11; ++i) {
        int starts = 0, unloads = 0;
        for (const auto& c : calls) {
            starts += c == effects[i].name + ".start";
            unloads += c == effects[i].name + ".unload";
        }
        EXPECT_EQ(starts, 1) << effects[i].name;
        EXPECT_EQ(unloads, 1) << effects[i].name;
        // An effect's window runs from its own start to the next entry's start; for e11 that next
        // entry is the end marker.
        const double window = schedule[i + 1].start - schedule[i].start;
        EXPECT_LT(effects[i].last_t, window) << effects[i].name;
        // The ticks are 70 times the last render time, rounded down.
        EXPECT_EQ(effects[i].ticks, static_cast<int>(70 * effects[i].last_t)) << effects[i].name;
    }
}

TEST(CatchUpTest, StepsFollowEffectTimeNotFrames) {
    recording_effect e("x");
    // 1/70 is 0.0142857…, so the first value lies just below one step and the second just above
    // it. Repeating 0.5 shows that an unchanged time adds no steps.
    struct { double t; int ticks; } cases[] = {
        {0.0, 0}, {0.0142857, 0}, {0.0142858, 1}, {0.5, 35}, {0.5, 35}, {2.0, 140},
    };
    for (const auto& c : cases) {
        e.render(c.t);
        EXPECT_EQ(e.ticks, c.ticks) << "t = " << c.t;
        EXPECT_DOUBLE_EQ(e.ticks_done, c.ticks);
    }
}

TEST(ShowTablesTest, TablesAreOrderedAndEndFarBeyondTheShow) {
    for (int i = 1; i < SCHEDULE_COUNT; ++i) EXPECT_LT(schedule[i - 1].start, schedule[i].start);
    for (int i = 1; i < SYNC_EVENT_COUNT; ++i) EXPECT_LT(sync_events[i - 1].time, sync_events[i].time);
    for (int i = 1; i < OVERLAY_CUE_COUNT; ++i) EXPECT_LT(overlay_cues[i - 1].time, overlay_cues[i].time);
    EXPECT_EQ(schedule[11].effect, nullptr);
    EXPECT_EQ(schedule[12].effect, nullptr);
    // The last sync event and the last cue lie far past the show's end.
    EXPECT_GT(sync_events[SYNC_EVENT_COUNT - 1].time, 1000.0);
    EXPECT_GT(overlay_cues[OVERLAY_CUE_COUNT - 1].time, 1000.0);
    for (int i = 0; i < 11; ++i)
        for (int j = i + 1; j < 11; ++j) EXPECT_NE(schedule[i].effect, schedule[j].effect);
}

}  // namespace
