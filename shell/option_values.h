// The values of the programs' options, read by one rule wherever they are
// given: the three show programs, show_capture and the web page's URL. Each
// reader gives the value, or false with the problem, naming the option and
// the value as given ("--start: 'abc' is not a number of seconds"), so every
// program says the same thing about the same mistake.
#pragma once

#include <cstdint>
#include <string>

#include "script/seek.h"  // MAX_SHOW_TIME

// SECONDS: decimal digits with an optional fraction ("63", "62.999", "0.5"),
// no sign, exponent or hexadecimal; below MAX_SHOW_TIME.
bool read_seconds_option(const std::string& option, const char* text, double& out, std::string& problem);
// A seed: decimal digits only, 0 to 4294967295 (every 32-bit seed).
bool read_seed_option(const std::string& option, const char* text, uint32_t& out, std::string& problem);
// A whole number from lo to hi, decimal digits only.
bool read_whole_option(const std::string& option, const char* text, int lo, int hi, int& out,
                       std::string& problem);
// A file or folder name: anything but empty.
bool read_path_option(const std::string& option, const char* text, std::string& problem);

// A start at or after the end of the show (the tables' end marker, end_time)
// plays nothing: the problem, or empty when start lies before it.
std::string start_problem(const std::string& option, double start, double end_time);
// A still at show time `at` exists only from the start to the end of the
// show: the problem (start_option names where the start was given), or empty.
std::string still_problem(double at, const std::string& start_option, double start, double end_time);
