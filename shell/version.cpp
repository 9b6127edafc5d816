// The programs' version (the build's project version) and their own name.
#include "shell/shell.h"

#include <cstring>

#ifndef SHOW_VERSION
#define SHOW_VERSION "unknown"
#endif

const char* show_version() { return SHOW_VERSION; }

const char* program_name(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
