// Frames on their way to ffmpeg: converted to planar YUV 4:2:0 and written
// down a pipe on a thread of their own, so that converting and writing
// overlap the rendering of the next frame.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// RGBA pixels (bottom row first when bottom_up, as glReadPixels gives them)
// to 8-bit YUV 4:2:0 with BT.601 studio-range levels: the Y plane, then U,
// then V, each chroma sample the mean of a 2 x 2 block. Width and height even.
void rgba_to_i420(const uint8_t* rgba, int width, int height, bool bottom_up, uint8_t* out);

// A program started with a pipe as its standard input: one back end per
// platform (child_process_posix.cpp, child_process_win32.cpp).
struct child_process;
// True when a program of that name (".exe" added on Windows) is on the PATH.
bool program_on_path(const std::string& name);
// Starts args[0], looked up on the PATH, without a shell; null when it cannot.
child_process* start_child(const std::vector<std::string>& args);
// Writes all of data to its input; false when it stopped reading.
bool write_child(child_process* child, const uint8_t* data, size_t size);
// Closes its input, waits for it to exit and frees the record: its exit
// status, or -1 when it did not exit normally.
int finish_child(child_process* child);

// ffmpeg (or any program) reading raw YUV 4:2:0 frames on its standard input.
// Not copyable; the destructor finishes a pipe still open.
class video_pipe {
public:
    video_pipe() = default;
    ~video_pipe();
    video_pipe(const video_pipe&) = delete;
    video_pipe& operator=(const video_pipe&) = delete;

    // Starts args[0] (looked up on PATH, no shell) with the pipe as its
    // standard input, for frames of width x height (both even).
    bool start(const std::vector<std::string>& args, int width, int height);

    // A free RGBA buffer of width x height x 4 bytes to read the next frame
    // into; waits while both buffers are still being converted.
    uint8_t* next_buffer();
    // Hands the buffer from next_buffer over, bottom row first.
    void submit(uint8_t* buffer);
    // Sends the previous frame again (black before the first).
    void repeat();

    // The program stopped taking frames (it exited or failed).
    bool failed() const;
    // Sends what is queued, closes the pipe and waits for the program: its
    // exit status, or -1 when it was not started or did not exit normally.
    int finish();

private:
    void run();

    child_process* child_ = nullptr;
    int width_ = 0, height_ = 0;
    std::thread writer_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> jobs_;  // buffer index, or -1 for the previous frame again
    bool busy_[2] = {false, false};
    bool closing_ = false;
    bool failed_ = false;
    int next_ = 0;
    std::vector<uint8_t> rgba_[2];
    std::vector<uint8_t> yuv_;
};
