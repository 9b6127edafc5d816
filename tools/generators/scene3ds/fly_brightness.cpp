// fly_brightness: how bright the night town comes out in each fly-through.
//
// Records the show (seeded, 640 x 480, through the capture's own player) up to
// six stills in each fly-through's stretch of open fog, from its "fade stop"
// to its "fade out" event, then prints each still's mean brightness (Rec. 601
// luma, 0..1) and share of black pixels (luma under 0.03), and each window's
// mean. A window passes with a mean between 0.10 and 0.35 and no still more
// than half black.
//
//   fly_brightness DATA_DIR STILLS_DIR [--seed N]
//
// Exits with 0 when every window passes, 1 when one does not or the capture
// fails, 2 on bad use. The stills stay in STILLS_DIR to be looked at.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "effects/show_effects.h"
#include "script/show_tables.h"
#include "capture/capture.h"

namespace {

// The town is at night: its ground is dark but for the lamps' pools, and the
// lit walls and windows carry the light.
constexpr double kLowest = 0.10, kHighest = 0.35;   // window means
constexpr double kBlack = 0.03, kMostly = 0.5;      // a black pixel; share that makes a still black
constexpr int kStills = 6;                           // per window

struct window {
    const char* effect;
    double from, to;  // the fog's open stretch, show time
    std::vector<double> at;
};

struct still_figures {
    bool ok = false;
    double mean = 0, black = 0;
};

still_figures measure(const std::string& path) {
    still_figures f;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return f;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return f;
    const size_t pixels = rgb.size() / 3;
    double sum = 0;
    size_t black = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const double y = (0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]) / 255.0;
        sum += y;
        black += y < kBlack;
    }
    f.ok = pixels > 0;
    f.mean = pixels ? sum / static_cast<double>(pixels) : 0;
    f.black = pixels ? static_cast<double>(black) / static_cast<double>(pixels) : 0;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    capture_options o;
    std::string stills_dir;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            o.seeded = true;
            o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (argv[i][0] != '-' && positional == 0) {
            o.data = argv[i], ++positional;
        } else if (argv[i][0] != '-' && positional == 1) {
            stills_dir = argv[i], ++positional;
        } else {
            positional = -1;
            break;
        }
    }
    if (positional != 2) {
        std::fprintf(stderr, "usage: fly_brightness DATA_DIR STILLS_DIR [--seed N]\n");
        return 2;
    }
    if (!o.seeded) o.seeded = true, o.seed = 1;

    // The open stretch of each fly-through, from the show's own tables.
    const flyby_effect* flights[5] = {&the_efekt_02, &the_efekt_04, &the_efekt_06, &the_efekt_08, &the_efekt_10};
    std::vector<window> windows;
    for (const flyby_effect* f : flights) {
        const flyby_params& p = f->params;
        window w{p.name, sync_events[p.opening_index + 1].time + 0.1, sync_events[p.closing_index].time - 0.1, {}};
        for (int k = 0; k < kStills; ++k) w.at.push_back(w.from + (w.to - w.from) * k / (kStills - 1));
        o.at.insert(o.at.end(), w.at.begin(), w.at.end());
        windows.push_back(w);
    }
    o.png_dir = stills_dir;
    o.progress = false;
    o.program_path = argv[0];
    // The show's own log would bury the figures: keep it aside, print it only on failure.
    std::ostringstream show_log;
    std::streambuf* console = std::cout.rdbuf(show_log.rdbuf());
    const int status = run_capture(o);
    std::cout.rdbuf(console);
    if (status != 0) {
        std::fputs(show_log.str().c_str(), stderr);
        std::fprintf(stderr, "fly_brightness: the capture failed\n");
        return 1;
    }

    bool pass = true;
    std::printf("%-10s %-15s %-8s %-8s\n", "window", "still", "mean", "black");
    for (const window& w : windows) {
        double sum = 0;
        bool window_ok = true;
        for (double t : w.at) {
            char name[32];
            std::snprintf(name, sizeof name, "/at_%07.3f.png", t);
            const still_figures f = measure(stills_dir + name);
            if (!f.ok) {
                std::printf("%-10s %-15s cannot be read\n", w.effect, name + 1);
                window_ok = false;
                continue;
            }
            const bool black = f.black > kMostly;
            std::printf("%-10s %-15s %.3f    %.3f%s\n", w.effect, name + 1, f.mean, f.black, black ? "  mostly black" : "");
            window_ok = window_ok && !black;
            sum += f.mean;
        }
        const double mean = sum / static_cast<double>(w.at.size());
        window_ok = window_ok && mean >= kLowest && mean <= kHighest;
        std::printf("%-10s %.2f-%.2f s    mean %.3f  %s\n\n", w.effect, w.from, w.to, mean,
                    window_ok ? "ok" : "OUTSIDE 0.10-0.35 or a black still");
        pass = pass && window_ok;
    }
    return pass ? 0 : 1;
}
