// Programs started by the tests with their arguments as a list, no shell in
// between, one back end per platform (run_program_posix.cpp: fork and exec;
// run_program_win32.cpp: CreateProcess).
#pragma once
#include <string>
#include <vector>

namespace test_support {

struct program_run {
    int status = -1;     // exit status; 128 + signal when killed (POSIX); -1 when it did not start
    std::string output;  // standard output and error together, lines ending in '\n'
};

// What a program's file name ends in: "" (POSIX), ".exe" (Windows).
extern const char* const kProgramSuffix;

// Runs program (a path, its suffix included) with args in folder dir (empty:
// this process's), with env's NAME=VALUE entries set over this process's
// environment, and waits for it.
program_run run_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir = "",
                        const std::vector<std::string>& env = {});

// The environment `current` (NAME=VALUE entries) with env's entries put over
// it: an entry of the same name replaced (names compared as the platform
// does, exactly or ignoring case), others added.
std::vector<std::string> merged_environment(std::vector<std::string> current, const std::vector<std::string>& env,
                                            bool names_ignore_case);

}  // namespace test_support
