// Windows: CreateProcess with one pipe as the child's standard output and
// error, the command line quoted as the C runtime splits it, and an
// environment block of the merged entries.
#include <windows.h>

#include <cstring>

#include "platform/command_line.h"
#include "support/run_program.h"

namespace test_support {

const char* const kProgramSuffix = ".exe";

program_run run_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                        const std::vector<std::string>& env) {
    program_run run;
    // Each argument goes through command_line_argument and is joined by spaces, and the program
    // itself is argument zero.
    std::string command = platform::command_line_argument(program);
    for (const std::string& a : args) command += " " + platform::command_line_argument(a);

    std::vector<std::string> current;
    char* strings = GetEnvironmentStringsA();
    // The block holds NAME=VALUE strings, each ended by a NUL, and an empty string ends the block.
    for (const char* e = strings; e && *e; e += std::strlen(e) + 1) current.emplace_back(e);
    if (strings) FreeEnvironmentStringsA(strings);
    std::string block;
    // Names are compared ignoring case, as Windows does; each entry ends in a NUL, and one more
    // NUL ends the block.
    for (const std::string& e : merged_environment(current, env, true)) block += e + '\0';
    block += '\0';

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
    // Only the write end is handed to the child.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = write_end;
    si.hStdError = write_end;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        &block[0], dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    CloseHandle(write_end);  // the child's copy stays open while it runs
    if (started) {
        char buf[4096];
        // ReadFile fails or reads 0 bytes once the child's copy of the write end closes too, which
        // ends the loop.
        DWORD n = 0;
        while (ReadFile(read_end, buf, sizeof buf, &n, nullptr) && n > 0) run.output.append(buf, n);
        DWORD status = 0;
        // run.status stays -1 unless both the wait and GetExitCodeProcess succeed.
        if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &status))
            run.status = static_cast<int>(status);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(read_end);
    std::string lines;  // "\r\n" as "\n"
    // Each '\r' directly followed by '\n' is dropped, while a lone '\r' or one at the end stays,
    // so "a\r\nb\r" gives "a\nb\r".
    for (size_t i = 0; i < run.output.size(); ++i)
        if (run.output[i] != '\r' || i + 1 == run.output.size() || run.output[i + 1] != '\n') lines += run.output[i];
    run.output = lines;
    return run;
}

}  // namespace test_support
