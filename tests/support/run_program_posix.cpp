// POSIX: fork, then in the child the folder, the pipe as standard output and
// error, and execve with the merged environment (everything the child needs
// is made before the fork).
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/run_program.h"

extern char** environ;

namespace test_support {

const char* const kProgramSuffix = "";

namespace {

// The pointers point into each string's own buffer, and the list is null-terminated as execve
// expects, so strings must outlive the pointers and keep their size.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

}  // namespace

program_run run_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                        const std::vector<std::string>& env) {
    program_run run;
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> current;
    for (char** e = environ; *e; ++e) current.emplace_back(*e);
    std::vector<std::string> env_strings = merged_environment(current, env, false);
    // Both lists are built before the fork, so the child only calls dup2, close, chdir, execve and
    // _exit.
    std::vector<char*> argv = pointers_to(argv_strings), envp = pointers_to(env_strings);
    int out[2];
    if (pipe(out) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output and error share the one write end, so output holds both in the order
        // they were written.
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        if (dir.empty() || chdir(dir.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
        // This is reached only when chdir or execve failed, and _exit skips atexit handlers and
        // the stdio buffers the child inherited from the parent.
        _exit(127);
    }
    // The parent's write end must be closed, or read would never see end of file after the child
    // exits.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) run.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // A failed fork still reaches this line: read returns 0 at once, and status stays -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace test_support
