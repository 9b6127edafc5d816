// The running program's path on Linux: the /proc/self/exe link.
#include <unistd.h>

#include <climits>

#include "platform/program_path.h"

namespace platform {

std::string running_program_path(const char* argv0) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return argv0 ? argv0 : "";
    return std::string(exe, static_cast<size_t>(n));
}

}  // namespace platform
