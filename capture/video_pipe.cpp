// Frames converted to YUV 4:2:0 and written to a child process on a thread.
#include "capture/video_pipe.h"

void rgba_to_i420(const uint8_t* rgba, int width, int height, bool bottom_up, uint8_t* out) {
    const size_t w = static_cast<size_t>(width);
    // With bottom_up, output row y reads source row height - 1 - y, so the planes come out top row
    // first.
    auto source_row = [&](int y) { return rgba + static_cast<size_t>(bottom_up ? height - 1 - y : y) * w * 4; };
    uint8_t* plane_y = out;
    uint8_t* plane_u = out + w * height;
    // Planes lie back to back: 4 x 2 gives 8 luma bytes, then 2 of U and 2 of V, w * h * 3 / 2 in
    // all.
    uint8_t* plane_v = plane_u + (w / 2) * (height / 2);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = source_row(y);
        uint8_t* d = plane_y + w * y;
        for (size_t x = 0; x < w; ++x) {
            const int r = s[4 * x], g = s[4 * x + 1], b = s[4 * x + 2];
            // White (255, 255, 255) gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235; black
            // gives 16.
            d[x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    // The chroma sums carry an offset of 128 << 8 so that they never go
    // negative before the shift.
    for (int y = 0; y < height / 2; ++y) {
        const uint8_t* s0 = source_row(2 * y);
        const uint8_t* s1 = source_row(2 * y + 1);
        uint8_t* du = plane_u + (w / 2) * y;
        uint8_t* dv = plane_v + (w / 2) * y;
        for (size_t x = 0; x < w / 2; ++x) {
            const size_t i = 8 * x;
            const int r = (s0[i] + s0[i + 4] + s1[i] + s1[i + 4] + 2) >> 2;
            const int g = (s0[i + 1] + s0[i + 5] + s1[i + 1] + s1[i + 5] + 2) >> 2;
            const int b = (s0[i + 2] + s0[i + 6] + s1[i + 2] + s1[i + 6] + 2) >> 2;
            // 32896 is the 128 << 8 offset plus 128 for rounding; for any grey the weights cancel,
            // so U and V come out 128.
            du[x] = static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + 32896) >> 8);
            dv[x] = static_cast<uint8_t>((112 * r - 94 * g - 18 * b + 32896) >> 8);
        }
    }
}

video_pipe::~video_pipe() { finish(); }

bool video_pipe::start(const std::vector<std::string>& args, int width, int height) {
    // Odd sizes are refused since each chroma sample needs a full 2 x 2 block; a pipe already
    // running is refused too.
    if (child_ || args.empty() || width <= 0 || height <= 0 || width % 2 || height % 2) return false;
    child_ = start_child(args);
    if (!child_) return false;
    width_ = width;
    height_ = height;
    const size_t pixels = static_cast<size_t>(width) * height;
    rgba_[0].assign(pixels * 4, 0);
    rgba_[1].assign(pixels * 4, 0);
    yuv_.resize(pixels * 3 / 2);
    rgba_to_i420(rgba_[0].data(), width, height, true, yuv_.data());  // black, for a repeat before any frame
    closing_ = false;
    failed_ = false;
    writer_ = std::thread(&video_pipe::run, this);
    return true;
}

uint8_t* video_pipe::next_buffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The writer clears busy_ right after converting a buffer, before writing it out, so this
    // waits only while that buffer is still queued or being converted.
    changed_.wait(lock, [&] { return !busy_[next_]; });
    busy_[next_] = true;
    return rgba_[next_].data();
}

void video_pipe::submit(uint8_t* buffer) {
    const int index = buffer == rgba_[1].data() ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(index);
        // next_ flips to the other buffer, so the caller alternates between the two.
        next_ = 1 - index;
    }
    changed_.notify_all();
}

void video_pipe::repeat() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // -1 makes the writer send yuv_ as it stands, which is the last converted frame.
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
            // Closing ends the loop only once the queue is empty, so finish still sends every
            // queued job.
            if (jobs_.empty()) return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        if (job >= 0) {
            // Conversion into the single yuv_ buffer and its write happen in turn on this thread,
            // so a repeat always resends the latest conversion.
            rgba_to_i420(rgba_[job].data(), width_, height_, true, yuv_.data());
            {
                std::lock_guard<std::mutex> lock(mutex_);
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
        if (!failed && !write_child(child_, yuv_.data(), yuv_.size())) {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
        }
    }
}

int video_pipe::finish() {
    if (writer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
    if (!child_) return -1;
    // The writer has stopped before the pipe closes, so no write overlaps the close.
    const int status = finish_child(child_);
    child_ = nullptr;
    return status;
}
