// The registry of the show's effects: each name is its instance's class and
// reads and writes through the script file as that instance, the scene goes
// to the fly-throughs, each says what it shows, and the built-in schedule
// plays every effect once.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "effects/show_effects.h"
#include "script/effect_registry.h"
#include "script/script_file.h"

namespace {

std::string class_name(const EFEKT& e) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                               std::free);
    return status == 0 ? name.get() : typeid(e).name();
}

TEST(EffectRegistryTest, EachNameIsItsInstancesClassAndRoundTripsThroughTheScriptFile) {
    const effect_registry& r = registered_effects();
    ASSERT_EQ(r.count, 11);
    std::set<const EFEKT*> instances;
    for (const registered_effect& e : r) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.effect, nullptr);
        EXPECT_EQ(class_name(*e.effect), e.name);
        EXPECT_TRUE(instances.insert(e.effect).second) << "registered twice";
        EXPECT_EQ(find_registered_effect(e.name), &e);
        EXPECT_EQ(find_registered_effect(e.effect), &e);

        const std::string line = std::string("schedule ") + e.name + " 0.1\n";
        show_script s;
        std::string error;
        ASSERT_TRUE(parse_script(line + "schedule none 90\nschedule none 999\nsync 0 \"start\"\nsync 9999.9 \"end\"\n"
                                        "cue 0 0 0 0 \"cakanie\"\ncue 9999 0 0 0 \"koniec\"\n",
                                 "t", s, error))
            << error;
        EXPECT_EQ(s.schedule[0].effect, e.effect);
        EXPECT_NE(format_script(s.tables()).find("\n" + line), std::string::npos);
    }
    EXPECT_EQ(find_registered_effect("efekt_12"), nullptr);
    EXPECT_EQ(find_registered_effect(static_cast<const EFEKT*>(nullptr)), nullptr);
}

// The head of a written script file names the first and the last registered
// effect, as it did when the names were written out.
TEST(EffectRegistryTest, TheScriptFilesHeadNamesTheFirstAndLastEffect) {
    show_script builtin = builtin_script();
    EXPECT_EQ(format_script(builtin.tables()).rfind(
                  "# The show's tables: one entry a line, times in seconds of show time.\n"
                  "# schedule EFFECT START                   efekt_01 ... efekt_11; none: end of the show, then the "
                  "guard\n"
                  "# sync     TIME \"LABEL\"\n"
                  "# cue      TIME VALUE SPEED KIND \"LABEL\"  KIND: -1 fall, 1 rise, 2 flash, 3 lay out, 0 hold\n"
                  "schedule efekt_01 0.1\n",
                  0),
              0u);
}

// show_init hands the scene to exactly the fly-throughs, into their own field.
TEST(EffectRegistryTest, TheFlyThroughsAndOnlyThemTakeTheScene) {
    int flights = 0;
    for (const registered_effect& e : registered_effects()) {
        SCOPED_TRACE(e.name);
        flyby_effect* flight = dynamic_cast<flyby_effect*>(e.effect);
        EXPECT_EQ(e.scene, flight ? &flight->scene : nullptr);
        flights += flight != nullptr;
    }
    EXPECT_EQ(flights, 5);
}

// What each effect shows, as the editor names it: two to four plain words
// (lower-case letters, hyphens), one phrase to an effect.
TEST(EffectRegistryTest, EachEffectSaysWhatItShowsInAFewPlainWords) {
    std::set<std::string> said;
    for (const registered_effect& e : registered_effects()) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.shows, nullptr);
        const std::string shows = e.shows;
        int words = 0;
        bool plain = !shows.empty() && shows.front() != ' ' && shows.back() != ' ';
        for (size_t i = 0; i < shows.size(); ++i) {
            const char c = shows[i];
            if (c == ' ') plain = plain && shows[i + 1] != ' ';
            else plain = plain && ((c >= 'a' && c <= 'z') || c == '-');
            words += c != ' ' && (i == 0 || shows[i - 1] == ' ');
        }
        EXPECT_TRUE(plain) << "'" << shows << "'";
        EXPECT_GE(words, 2) << shows;
        EXPECT_LE(words, 4) << shows;
        EXPECT_TRUE(said.insert(shows).second) << "said twice: " << shows;
    }
}

// Every name of the built-in schedule resolves: it plays each registered
// effect once, in their order of construction, then ends.
TEST(EffectRegistryTest, TheBuiltInScheduleNamesEveryEffectOnceInOrder) {
    const effect_registry& r = registered_effects();
    ASSERT_EQ(SCHEDULE_COUNT, r.count + 2);
    for (int i = 0; i < r.count; ++i) EXPECT_EQ(schedule[i].effect, r.entries[i].effect) << r.entries[i].name;
    EXPECT_EQ(schedule[r.count].effect, nullptr);
    EXPECT_EQ(schedule[r.count + 1].effect, nullptr);
}

}  // namespace
