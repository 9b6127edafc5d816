// Entry of show_capture.
#include <cstdio>

#include "shell/shell.h"
#include "capture/capture.h"

int main(int argc, char** argv) {
    capture_options o;
    std::string error;
    // Bad options exit with 2, the reason and the usage going to standard error.
    if (!parse_capture_options(argc, argv, o, error)) {
        std::fprintf(stderr, "show_capture: %s\n%s", error.c_str(), capture_usage().c_str());
        return 2;
    }
    // Help is checked before version, so with both only the usage prints.
    if (o.help) {
        std::printf("%s", capture_usage().c_str());
        return 0;
    }
    if (o.version) {
        std::printf("show_capture %s\n", show_version());
        return 0;
    }
    return run_capture(o);
}
