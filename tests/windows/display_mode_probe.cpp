// Runs a command and reports the display mode before it, every mode seen
// while it runs (polled every 50 ms) and the mode after it exits, then exits
// with the command's status. For checking a program's mode change and its
// restore inside one Wine desktop:
//   display_mode_probe.exe show_console.exe --start 88
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string current_mode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return "unknown";
    return std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: display_mode_probe PROGRAM [ARGUMENT]...\n");
        return 2;
    }
    std::string command;
    for (int i = 1; i < argc; ++i) command += std::string(i > 1 ? " " : "") + "\"" + argv[i] + "\"";
    std::printf("mode before: %s\n", current_mode().c_str());
    std::fflush(stdout);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    std::vector<std::string> seen;
    while (WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT) {
        const std::string m = current_mode();
        if (seen.empty() || seen.back() != m) seen.push_back(m);
    }
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    std::string during;
    for (const auto& m : seen) during += (during.empty() ? "" : " ") + m;
    std::printf("modes during: %s\n", during.c_str());
    std::printf("mode after: %s\n", current_mode().c_str());
    std::printf("exit status: %lu\n", status);
    return static_cast<int>(status);
}
