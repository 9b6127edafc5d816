// A program's command line read against its table of options. Each row names
// an option, the name of its value (none for a flag), one line of help and
// what the value does; the usage is printed from the same rows, so what a
// program takes and what its help says cannot drift apart. -h, --help and
// --version belong to every program and are not rows. The values themselves
// are read by shell/option_values.h.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

template <class Options>
struct option_row {
    const char* name;   // as given on the command line: "--start"
    const char* value;  // the value's name in the usage and messages ("SECONDS"); null: a flag
    const char* help;   // one line
    // What the option does to the options (value is null for a flag); false
    // when the value is refused, with the problem naming option and value.
    bool (*apply)(Options& o, const char* value, std::string& problem);
};

// How a command line read: to be run, help or version asked for (reading
// stopped there), or a bad option (the problem says which and why).
enum class options_read { run, help, version, bad };

// -h / --help, --version, or run for anything else.
options_read program_option(const char* arg);
std::string usage_head(const char* program, const char* summary);
std::string usage_line(const char* name, const char* value, const char* help);
// The lines of -h, --help and --version, which every usage ends with.
std::string usage_tail();
// The problems that are not about a value.
std::string unknown_option_problem(const std::string& option);
std::string missing_value_problem(const std::string& option, const char* value_name);

// Reads argv[1..argc) in order, each option by its row (an option given
// twice: the last one counts). Unknown options, a missing value and a value
// its row refuses are bad.
template <class Options, std::size_t N>
options_read read_options(int argc, char** argv, const option_row<Options> (&rows)[N], Options& o,
                          std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const options_read own = program_option(a);
        if (own != options_read::run) return own;
        const option_row<Options>* row = nullptr;
        for (const option_row<Options>& r : rows)
            if (std::strcmp(a, r.name) == 0) row = &r;
        if (!row) {
            problem = unknown_option_problem(a);
            return options_read::bad;
        }
        const char* value = nullptr;
        if (row->value) {
            if (i + 1 >= argc) {
                problem = missing_value_problem(a, row->value);
                return options_read::bad;
            }
            value = argv[++i];
        }
        if (!row->apply(o, value, problem)) return options_read::bad;
    }
    return options_read::run;
}

// "usage: PROGRAM [OPTION]...", the summary, a blank line, then one line per
// row ("  --start SECONDS    help") and the lines of help and version.
template <class Options, std::size_t N>
std::string options_usage(const char* program, const char* summary, const option_row<Options> (&rows)[N]) {
    std::string text = usage_head(program, summary);
    for (const option_row<Options>& r : rows) text += usage_line(r.name, r.value, r.help);
    return text + usage_tail();
}
