// The whole show captured to H.264 + AAC the way show_capture does it, timed
// against the show's own length. Usage: bench_capture [--size WxH] [--fps N]
// [--data DIR] [--out FILE.mp4] (default: a file in the temp folder, removed).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture/capture.h"

int main(int argc, char** argv) {
    std::string size = "640x480", fps = "60", data = SHOW_BINARY_DIR "/data";
    std::string out = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_capture.mp4";
    bool keep = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) size = argv[i + 1];
        else if (!std::strcmp(argv[i], "--fps")) fps = argv[i + 1];
        else if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1], keep = true;
    }
    std::vector<std::string> args = {"show_capture", "--quiet", "--seed", "1", "--size", size, "--fps", fps,
                                     "--data", data, "--out", out};
    std::vector<char*> argv2;
    for (auto& a : args) argv2.push_back(&a[0]);
    capture_options o;
    std::string error;
    if (!parse_capture_options(static_cast<int>(argv2.size()), argv2.data(), o, error)) {
        std::printf("%s\n", error.c_str());
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = run_capture(o);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) return rc;
    struct stat st {};
    ::stat(out.c_str(), &st);
    std::printf("\nwhole show (90 s) at %s, %s fps, to H.264 + AAC .mp4 with start-up and encoding: %.1f s, "
                "%.2f x real time; file %.1f MB\n",
                size.c_str(), fps.c_str(), s, s / 90.0, st.st_size / 1e6);
    if (!keep) std::remove(out.c_str());
    return 0;
}
