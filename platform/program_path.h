// Where the running program's file lies, asked of the system (each platform
// has its own way); data_files.cpp looks for the data folder beside it.
#pragma once
#include <string>

namespace platform {

// The running program's path with '/' between folders; argv0 (or "") when
// the system does not tell.
std::string running_program_path(const char* argv0);

}  // namespace platform
