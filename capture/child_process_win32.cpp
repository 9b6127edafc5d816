// The child reading the capture's frames on Windows: CreateProcess with an
// anonymous pipe as its standard input (the program found on the PATH with
// SearchPath, ".exe" added).
#include <windows.h>

#include <string>

#include "platform/command_line.h"
#include "capture/video_pipe.h"

struct child_process {
    HANDLE process = nullptr;
    HANDLE input = nullptr;  // our end of its standard input
};

namespace {

bool find_program(const std::string& name, std::string& found) {
    char path[MAX_PATH];
    const DWORD n = SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, path, nullptr);
    if (n == 0 || n >= MAX_PATH) return false;
    found.assign(path, n);
    return true;
}

}  // namespace

bool program_on_path(const std::string& name) {
    std::string found;
    return find_program(name, found);
}

child_process* start_child(const std::vector<std::string>& args) {
    std::string program;
    if (args.empty() || !find_program(args[0], program)) return nullptr;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    // Room for a couple of frames in the pipe lets both sides run unhindered for a while.
    if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 20)) return nullptr;
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    std::string command;
    for (const auto& a : args) command += (command.empty() ? "" : " ") + platform::command_line_argument(a);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = read_end;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL ok = CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(read_end);
    if (!ok) {
        CloseHandle(write_end);
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return new child_process{pi.hProcess, write_end};
}

bool write_child(child_process* child, const uint8_t* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const DWORD want = static_cast<DWORD>(size - done > (1u << 30) ? (1u << 30) : size - done);
        DWORD n = 0;
        if (!WriteFile(child->input, data + done, want, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

int finish_child(child_process* child) {
    CloseHandle(child->input);
    DWORD status = 0;
    const bool exited = WaitForSingleObject(child->process, INFINITE) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(child->process, &status);
    CloseHandle(child->process);
    delete child;
    return exited ? static_cast<int>(status) : -1;
}
