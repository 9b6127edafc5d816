// The running program's path on Windows: GetModuleFileName of the .exe, its
// backslashes turned to '/' (which every Windows file call accepts).
#include <windows.h>

#include <algorithm>

#include "platform/program_path.h"

namespace platform {

std::string running_program_path(const char* argv0) {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) {
            path = argv0 ? argv0 : "";
            break;
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // truncated: try a longer buffer
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace platform
