// The child reading the capture's frames on Linux: posix_spawnp with a pipe
// as its standard input.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "capture/video_pipe.h"

extern char** environ;

struct child_process {
    pid_t pid = -1;
    int fd = -1;
};

bool program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0) return true;
    }
    return false;
}

child_process* start_child(const std::vector<std::string>& args) {
    if (args.empty()) return nullptr;
    // A reader that quits shows as a failed write, not as a signal that ends us.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0) return nullptr;
    // Room for a couple of frames in the pipe lets both sides run unhindered
    // for a while; where the system refuses the size, the default stays.
    (void)::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    if (fds[0] != 0) posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return nullptr;
    }
    return new child_process{pid, fds[1]};
}

bool write_child(child_process* child, const uint8_t* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(child->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int finish_child(child_process* child) {
    if (child->fd >= 0) ::close(child->fd);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(child->pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    delete child;
    if (waited < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
