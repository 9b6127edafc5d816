// Reading option values by the programs' common rules.
#include "shell/option_values.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Empty text is refused, so a missing number never reads as zero.
bool all_digits(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// Digits with at most one '.', and at least one digit.
bool plain_decimal(const char* s) {
    bool digit = false, point = false;
    // A second '.' or any other character ends the check at once, so "1.2.3" and "-1" are refused;
    // "5." and ".5" pass because each holds a digit.
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9')
            digit = true;
        else if (*s == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::string given(const std::string& option, const char* text) { return option + ": '" + text + "' "; }

// A time as people write it (up to six significant digits).
std::string seconds_text(double t) {
    char text[32];
    // %g keeps six significant digits, so 62.5 prints as "62.5" and 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

}  // namespace

bool read_seconds_option(const std::string& option, const char* text, double& out, std::string& problem) {
    if (!plain_decimal(text)) {
        problem = given(option, text) + "is not a number of seconds (decimal digits, such as 62.5)";
        return false;
    }
    // The text has already passed plain_decimal, so strtod reads all of it.
    const double v = std::strtod(text, nullptr);
    // Written as !(v < MAX_SHOW_TIME), so any value at or past the limit is refused.
    if (!(v < MAX_SHOW_TIME)) {
        problem = given(option, text) + "lies beyond the latest show time, " + seconds_text(MAX_SHOW_TIME) + " s";
        return false;
    }
    out = v;
    return true;
}

bool read_seed_option(const std::string& option, const char* text, uint32_t& out, std::string& problem) {
    const char* const range = "is not a seed: a whole number from 0 to 4294967295 in decimal digits";
    if (!all_digits(text)) {
        problem = given(option, text) + range;
        return false;
    }
    // Leading zeros aside, more than ten digits is out of range whatever they are.
    const char* digits = text;
    while (digits[0] == '0' && digits[1]) ++digits;
    const unsigned long long v = std::strtoull(digits, nullptr, 10);
    // With leading zeros skipped, "00042" counts two digits; more than ten digits is refused by
    // length alone, and within ten, 4294967296 fails the value test.
    if (std::string(digits).size() > 10 || v > 4294967295ull) {
        problem = given(option, text) + range;
        return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

bool read_whole_option(const std::string& option, const char* text, int lo, int hi, int& out,
                       std::string& problem) {
    const char* digits = text;
    while (digits[0] == '0' && digits[1]) ++digits;
    // Leading zeros are skipped first, so "0007" counts as one digit; at most ten digits keeps
    // strtoll inside long long, and lo and hi then bound the value: 5 with lo 1 and hi 3 fails.
    const bool digits_only = all_digits(text) && std::string(digits).size() <= 10;
    const long long v = digits_only ? std::strtoll(digits, nullptr, 10) : 0;
    if (!digits_only || v < lo || v > hi) {
        problem = given(option, text) + "is not a whole number from " + std::to_string(lo) + " to " +
                  std::to_string(hi);
        return false;
    }
    // The range check above keeps v within int.
    out = static_cast<int>(v);
    return true;
}

bool read_path_option(const std::string& option, const char* text, std::string& problem) {
    // Only emptiness is checked; whether the name exists is left to whoever opens it.
    if (!*text) {
        problem = option + ": the name is empty";
        return false;
    }
    return true;
}

std::string start_problem(const std::string& option, double start, double end_time) {
    // A start equal to the end is a problem too: start 70 with end_time 70 plays nothing.
    if (start < end_time) return std::string();
    return option + ": " + seconds_text(start) + " s lies at or after the end of the show (" + seconds_text(end_time) +
           " s)";
}

std::string still_problem(double at, const std::string& start_option, double start, double end_time) {
    // The start is checked before the end, so a time that fails both is reported against the
    // start.
    if (at < start) return "the still at " + seconds_text(at) + " s lies before " + start_option;
    if (at >= end_time)
        return "the still at " + seconds_text(at) + " s lies at or after the end of the show (" +
               seconds_text(end_time) + " s)";
    return std::string();
}
