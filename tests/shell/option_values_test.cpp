// The option values' rules, which every program reads its values by: each
// reader on the values a user may type, taken or refused with the message the
// programs print; the start and still checks against the end of the show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/option_values.h"

namespace {

enum class reader { seconds, seed, whole_1_to_16, path };

// Reads text as the option "--o" by the reader; the value (-1 when refused:
// the output is left alone then) and the problem (empty when taken).
std::pair<double, std::string> read(reader kind, const char* text) {
    std::string problem;
    bool ok = false;
    double value = -1.0;
    switch (kind) {
    case reader::seconds: ok = read_seconds_option("--o", text, value, problem); break;
    case reader::seed: {
        uint32_t seed = 12345;
        ok = read_seed_option("--o", text, seed, problem);
        value = seed == 12345u ? -1.0 : seed;
        break;
    }
    case reader::whole_1_to_16: {
        int whole = -1;
        ok = read_whole_option("--o", text, 1, 16, whole, problem);
        value = whole;
        break;
    }
    case reader::path:
        ok = read_path_option("--o", text, problem);
        value = ok ? 0.0 : -1.0;
        break;
    }
    EXPECT_EQ(ok, problem.empty()) << text << ": " << problem;
    return {value, problem};
}

TEST(OptionValuesTest, ValuesTakenOrRefusedWithTheirMessage) {
    const char* const not_seconds = "is not a number of seconds (decimal digits, such as 62.5)";
    const char* const not_seed = "is not a seed: a whole number from 0 to 4294967295 in decimal digits";
    const char* const not_whole = "is not a whole number from 1 to 16";
    const struct {
        reader kind;
        const char* text;
        double value;          // when taken; -1 when refused
        const char* message;   // after "--o: 'TEXT' " when refused
    } cases[] = {
        // Seconds: digits with one optional point, below the latest show time.
        {reader::seconds, "63", 63.0, nullptr},
        {reader::seconds, "62.999", 62.999, nullptr},
        {reader::seconds, "0", 0.0, nullptr},
        {reader::seconds, ".5", 0.5, nullptr},
        {reader::seconds, "5.", 5.0, nullptr},
        {reader::seconds, "099999.5", 99999.5, nullptr},
        {reader::seconds, "", -1.0, not_seconds},
        {reader::seconds, ".", -1.0, not_seconds},
        {reader::seconds, "-3", -1.0, not_seconds},
        {reader::seconds, "+3", -1.0, not_seconds},
        {reader::seconds, "1e3", -1.0, not_seconds},
        {reader::seconds, "0x10", -1.0, not_seconds},
        {reader::seconds, "1.2.3", -1.0, not_seconds},
        {reader::seconds, " 5", -1.0, not_seconds},
        {reader::seconds, "inf", -1.0, not_seconds},
        {reader::seconds, "100000", -1.0, "lies beyond the latest show time, 100000 s"},
        {reader::seconds, "1000000000000000000000000000000", -1.0, "lies beyond the latest show time, 100000 s"},
        // Seeds: every 32-bit value in decimal digits, leading zeros allowed.
        {reader::seed, "0", 0.0, nullptr},
        {reader::seed, "4294967295", 4294967295.0, nullptr},
        {reader::seed, "0004294967295", 4294967295.0, nullptr},
        {reader::seed, "00000000000000000007", 7.0, nullptr},
        {reader::seed, "4294967296", -1.0, not_seed},
        {reader::seed, "10000000000", -1.0, not_seed},
        {reader::seed, "18446744073709551617", -1.0, not_seed},  // wraps a 64-bit reading to 1
        {reader::seed, "12345678901234567890123", -1.0, not_seed},
        {reader::seed, "-1", -1.0, not_seed},
        {reader::seed, "", -1.0, not_seed},
        {reader::seed, "7x", -1.0, not_seed},
        // Whole numbers within their bounds, both included.
        {reader::whole_1_to_16, "1", 1.0, nullptr},
        {reader::whole_1_to_16, "16", 16.0, nullptr},
        {reader::whole_1_to_16, "016", 16.0, nullptr},
        {reader::whole_1_to_16, "0", -1.0, not_whole},
        {reader::whole_1_to_16, "17", -1.0, not_whole},
        {reader::whole_1_to_16, "4294967297", -1.0, not_whole},  // 1 in 32 bits
        {reader::whole_1_to_16, "99999999999", -1.0, not_whole},
        {reader::whole_1_to_16, "-1", -1.0, not_whole},
        {reader::whole_1_to_16, "2.0", -1.0, not_whole},
        {reader::whole_1_to_16, "", -1.0, not_whole},
        // Names: anything but empty.
        {reader::path, "a folder/with spaces", 0.0, nullptr},
        {reader::path, "-", 0.0, nullptr},
    };
    for (const auto& c : cases) {
        const auto [value, problem] = read(c.kind, c.text);
        if (c.message) {
            EXPECT_EQ(problem, std::string("--o: '") + c.text + "' " + c.message) << c.text;
            EXPECT_EQ(value, -1.0) << c.text << ": a refused value changed the output";
        } else {
            EXPECT_EQ(problem, "") << c.text;
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(read(reader::path, "").second, "--o: the name is empty");
}

TEST(OptionValuesTest, StartsAndStillsWithinTheShow) {
    const struct {
        double at;  // a still's time; -1: the start alone is checked
        double start;
        const char* problem;
    } cases[] = {
        {-1.0, 0.0, ""},
        {-1.0, 89.99, ""},
        {-1.0, 90.0, "--start: 90 s lies at or after the end of the show (90 s)"},
        {-1.0, 95.5, "--start: 95.5 s lies at or after the end of the show (90 s)"},
        {10.0, 10.0, ""},
        {89.999, 0.0, ""},
        {9.5, 10.0, "the still at 9.5 s lies before --start"},
        {90.0, 0.0, "the still at 90 s lies at or after the end of the show (90 s)"},
    };
    for (const auto& c : cases) {
        const std::string problem =
            c.at < 0.0 ? start_problem("--start", c.start, 90.0) : still_problem(c.at, "--start", c.start, 90.0);
        EXPECT_EQ(problem, c.problem) << "at " << c.at << ", start " << c.start;
    }
}

}  // namespace
