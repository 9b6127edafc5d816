// Windows hands a program its arguments as one command line, which the C
// runtime splits again; programs that start others (show_capture's ffmpeg.exe,
// the tests) build it with this (command_line_win32.cpp; POSIX passes the
// arguments as they are and needs none).
#pragma once
#include <string>

namespace platform {

// One argument quoted for a command line so that the C runtime splits it back
// into the same string (spaces, tabs, quotes, trailing backslashes, empty).
std::string command_line_argument(const std::string& arg);

}  // namespace platform
