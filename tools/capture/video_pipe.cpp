// Frames converted to YUV 4:2:0 and written to a child process on a thread.
#include "tools/capture/video_pipe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Converts RGBA to planar I420 in out: a full w×h Y plane, then U and V planes of (w/2)×(h/2)
// each, so out needs w×h×3/2 bytes, and alpha is ignored. Luma is limited range: white gives
// (220×255+128)>>8 = 219, plus 16 = 235, and black gives 16.
void rgba_to_i420(const uint8_t* rgba, int width, int height, bool bottom_up, uint8_t* out) {
    const size_t w = static_cast<size_t>(width);
    // With bottom_up, output row 0 reads the last source row, which flips the image vertically.
    auto source_row = [&](int y) { return rgba + static_cast<size_t>(bottom_up ? height - 1 - y : y) * w * 4; };
    uint8_t* plane_y = out;
    uint8_t* plane_u = out + w * height;
    uint8_t* plane_v = plane_u + (w / 2) * (height / 2);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = source_row(y);
        uint8_t* d = plane_y + w * y;
        for (size_t x = 0; x < w; ++x) {
            const int r = s[4 * x], g = s[4 * x + 1], b = s[4 * x + 2];
            d[x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    // The chroma sums carry an offset of 128 << 8 so that they never go
    // negative before the shift.
    for (int y = 0; y < height / 2; ++y) {
        // Each chroma sample averages a 2×2 block with rounding (+2 before >>2). Because start
        // allows only even sizes, no row or column is left over.
        const uint8_t* s0 = source_row(2 * y);
        const uint8_t* s1 = source_row(2 * y + 1);
        uint8_t* du = plane_u + (w / 2) * y;
        uint8_t* dv = plane_v + (w / 2) * y;
        for (size_t x = 0; x < w / 2; ++x) {
            const size_t i = 8 * x;
            const int r = (s0[i] + s0[i + 4] + s1[i] + s1[i + 4] + 2) >> 2;
            const int g = (s0[i + 1] + s0[i + 5] + s1[i + 1] + s1[i + 5] + 2) >> 2;
            const int b = (s0[i + 2] + s0[i + 6] + s1[i + 2] + s1[i + 6] + 2) >> 2;
            // 32896 is 128<<8 plus 128 for rounding. A grey pixel of 128,128,128 gives a
            // coefficient sum of 0, so (0+32896)>>8 = 128, which is neutral chroma.
            du[x] = static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + 32896) >> 8);
            dv[x] = static_cast<uint8_t>((112 * r - 94 * g - 18 * b + 32896) >> 8);
        }
    }
}

video_pipe::~video_pipe() { finish(); }

bool video_pipe::start(const std::vector<std::string>& args, int width, int height) {
    // Refuses a second start while a child runs, and refuses odd sizes, which 4:2:0 cannot halve.
    if (pid_ > 0 || args.empty() || width <= 0 || height <= 0 || width % 2 || height % 2) return false;
    // A reader that quits shows as a failed write, not as a signal that ends us.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0) return false;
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
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        pid_ = -1;
        ::close(fds[1]);
        return false;
    }
    fd_ = fds[1];
    width_ = width;
    height_ = height;
    const size_t pixels = static_cast<size_t>(width) * height;
    // Two RGBA buffers let the caller fill one while the writer thread converts the other.
    rgba_[0].assign(pixels * 4, 0);
    rgba_[1].assign(pixels * 4, 0);
    yuv_.resize(pixels * 3 / 2);
    rgba_to_i420(rgba_[0].data(), width, height, true, yuv_.data());  // black, for a repeat before any frame
    closing_ = false;
    failed_ = false;
    writer_ = std::thread(&video_pipe::run, this);
    return true;
}

// Blocks until buffer next_ is no longer being converted, then marks it busy; the caller must hand
// it back through submit.
uint8_t* video_pipe::next_buffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !busy_[next_]; });
    busy_[next_] = true;
    return rgba_[next_].data();
}

void video_pipe::submit(uint8_t* buffer) {
    const int index = buffer == rgba_[1].data() ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(index);
        // Buffers alternate: submitting buffer 0 makes buffer 1 the next one handed out.
        next_ = 1 - index;
    }
    changed_.notify_all();
}

void video_pipe::repeat() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Job -1 writes yuv_ again without converting, so it repeats the last frame converted, or
        // black if there is none.
        jobs_.push_back(-1);
    }
    changed_.notify_all();
}

bool video_pipe::failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void video_pipe::run() {
    for (;;) {
        int job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !jobs_.empty() || closing_; });
            // Returns only once closing is set and the queue is empty, so queued frames are still
            // written before finish joins.
            if (jobs_.empty()) return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        if (job >= 0) {
            rgba_to_i420(rgba_[job].data(), width_, height_, true, yuv_.data());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The RGBA buffer is released right after conversion, since yuv_ now holds the
                // frame, so the caller can refill it during the write.
                busy_[job] = false;
            }
            changed_.notify_all();
        }
        // After a failure the frames are still taken (and dropped), so that
        // the renderer never waits for a buffer that would not come free.
        bool failed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            failed = failed_;
        }
        // Partial writes continue from done. EINTR retries, and any other error or a zero-byte
        // write marks the pipe failed for good.
        for (size_t done = 0; !failed && done < yuv_.size();) {
            const ssize_t n = ::write(fd_, yuv_.data() + done, yuv_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                failed = failed_ = true;
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
}

// Drains and joins the writer, then closes the write end so the child sees end of input, then
// waits for the child. It returns the child's exit code, or -1 if the child never started, ended
// by a signal or could not be waited for. A second call returns -1, since pid_ is reset.
int video_pipe::finish() {
    if (writer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    pid_ = -1;
    if (waited < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
