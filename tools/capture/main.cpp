// Entry of show_capture.
#include <cstdio>

#include "tools/capture/capture.h"

int main(int argc, char** argv) {
    capture_options o;
    std::string error;
    // parse_capture_options fills o or sets error; on failure the parser's message is printed
    // above the usage text and the process exits with 2.
    if (!parse_capture_options(argc, argv, o, error)) {
        std::fprintf(stderr,
                     "%s\nusage: show_capture [--out FILE.mp4] [--png DIR] [--at T1,T2,...] [--sheet FILE.png]\n"
                     "       [--size WxH] [--fps N] [--seed N] [--data DIR] [--variant console|fullscreen|windowed]\n"
                     "       [--start S] [--end S] [--hashes FILE] [--script FILE] [--quiet]\n",
                     error.c_str());
        return 2;
    }
    // Otherwise the process exit code is whatever run_capture returns.
    return run_capture(o);
}
