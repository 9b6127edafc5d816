// The parts of the option reader that do not depend on a program's options.
#include "shell/option_reader.h"

#include <cstdio>

options_read program_option(const char* arg) {
    // Only these exact spellings count; anything else goes back as run, and the program's rows
    // then decide whether it is known.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return options_read::help;
    if (std::strcmp(arg, "--version") == 0) return options_read::version;
    return options_read::run;
}

std::string usage_head(const char* program, const char* summary) {
    return std::string("usage: ") + program + " [OPTION]...\n" + summary + "\n\n";
}

std::string usage_line(const char* name, const char* value, const char* help) {
    // A flag has a null value and shows only its name; "--start" with "SECONDS" gives "--start
    // SECONDS".
    const std::string left = std::string(name) + (value ? std::string(" ") + value : std::string());
    char line[256];
    // The left part is padded to 18 columns so the help texts line up; snprintf cuts a line longer
    // than 255 characters.
    std::snprintf(line, sizeof line, "  %-18s %s\n", left.c_str(), help);
    return line;
}

std::string usage_tail() {
    return usage_line("-h, --help", nullptr, "print this help and exit") +
           usage_line("--version", nullptr, "print the version and exit");
}

std::string unknown_option_problem(const std::string& option) { return "unknown option '" + option + "'"; }

std::string missing_value_problem(const std::string& option, const char* value_name) {
    return option + ": the value (" + value_name + ") is missing";
}
