// show_capture's command line: one table of options, read and printed as the
// usage by the show's option reader, then the checks across options.
#include "capture/capture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "shell/option_reader.h"
#include "shell/option_values.h"

std::string format_seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

namespace {

// The largest frame drawn (with --supersample, the size it is drawn at).
const int kMaxWidth = 7680, kMaxHeight = 4320;
// Each side is capped here, and parse_capture_options also checks size times factor against
// kMaxWidth and kMaxHeight, so 1920x1080 at 4 (7680x4320) passes while 2000x1080 at 4 is refused.
const int kMaxSupersample = 4;

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// A good size matches exactly three items: "640x480" gives 3, while "640x480p" fills extra and
// gives 4, so trailing text is refused.
bool read_size(const char* v, capture_options& o, std::string& problem) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The isdigit test on the first character refuses "-640x480", "+640x480" and " 640x480", which
    // %d alone would accept.
    if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') && w >= 16 && h >= 16 &&
        w <= kMaxWidth && h <= kMaxHeight && std::isdigit(static_cast<unsigned char>(v[0]))) {
        o.width = w;
        o.height = h;
        return true;
    }
    problem = std::string("--size: '") + v + "' is not a size WxH from 16x16 to " + size_text(kMaxWidth, kMaxHeight);
    return false;
}

// Times may come in any order, since parse_capture_options sorts them afterwards; each item goes
// through the same seconds reader as --start.
bool read_stills(const char* v, capture_options& o, std::string& problem) {
    std::stringstream ss(v);
    std::string item;
    while (std::getline(ss, item, ',')) {
        double t = 0.0;
        if (!read_seconds_option("--at", item.c_str(), t, problem)) return false;
        o.at.push_back(t);
    }
    // An empty value gives getline no item, so with no earlier times the list stays empty and is
    // refused.
    if (o.at.empty()) {
        problem = std::string("--at: '") + v + "' names no time";
        return false;
    }
    return true;
}

// The value is stored before the check, so a refused name stays in o.variant, but parsing then
// fails; run_capture maps anything other than console or fullscreen to windowed.
bool read_variant(const char* v, capture_options& o, std::string& problem) {
    o.variant = v;
    if (o.variant == "console" || o.variant == "fullscreen" || o.variant == "windowed") return true;
    problem = std::string("--variant: '") + v + "' is not console, fullscreen or windowed";
    return false;
}

// An output or input file or folder: not empty.
template <std::string capture_options::*field>
bool read_path(capture_options& o, const char* v, std::string& problem, const char* option) {
    // The member pointer lets one function fill any string field; the field is set even when
    // read_path_option then refuses the value.
    o.*field = v;
    return read_path_option(option, v, problem);
}

// In the order of the usage.
const option_row<capture_options> kCaptureOptions[] = {
    {"--out", "FILE.mp4", "H.264 video with the music (AAC), through ffmpeg",
     [](capture_options& o, const char* v, std::string& p) { return read_path<&capture_options::out>(o, v, p, "--out"); }},
    {"--png", "DIR", "every frame as a PNG (with --at: where the stills go)",
     [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::png_dir>(o, v, p, "--png");
     }},
    {"--at", "T1,T2,...", "stills at those show times",
     [](capture_options& o, const char* v, std::string& p) { return read_stills(v, o, p); }},
    {"--sheet", "FILE.png", "a contact sheet: a still every 3 s, labelled with its time",
     [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::sheet>(o, v, p, "--sheet");
     }},
    {"--size", "WxH", "frame size (default 640x480)",
     [](capture_options& o, const char* v, std::string& p) { return read_size(v, o, p); }},
    {"--fps", "N", "frame rate (default 60)",
     [](capture_options& o, const char* v, std::string& p) { return read_whole_option("--fps", v, 1, 1000, o.fps, p); }},
    {"--supersample", "N",
     "draw each frame at N times the size on each side and filter it down (1 to 4, default 1)",
     [](capture_options& o, const char* v, std::string& p) {
         // The accepted range, 1 to kMaxSupersample, is the one the usage text gives as 1 to 4.
         return read_whole_option("--supersample", v, 1, kMaxSupersample, o.supersample, p);
     }},
    {"--start", "S", "where the recording starts (default 0)",
     [](capture_options& o, const char* v, std::string& p) { return read_seconds_option("--start", v, o.start, p); }},
    {"--end", "S", "where it ends (default: the show's end)",
     [](capture_options& o, const char* v, std::string& p) {
         if (!read_seconds_option("--end", v, o.end, p)) return false;
         // Only a value above 0 is kept, because an end at or below 0 (the default is -1) means
         // "until the show's end marker" everywhere else.
         if (o.end > 0.0) return true;
         p = std::string("--end: '") + v + "' is not after 0 s";
         return false;
     }},
    {"--seed", "N", "seed the show's random sequence (0 to 4294967295)",
     [](capture_options& o, const char* v, std::string& p) {
         // seeded is set before the number is read; on a bad number the whole parse fails, so the
         // flag never reaches a run.
         o.seeded = true;
         return read_seed_option("--seed", v, o.seed, p);
     }},
    {"--data", "DIR", "take the data files from DIR",
     [](capture_options& o, const char* v, std::string& p) { return read_path<&capture_options::data>(o, v, p, "--data"); }},
    {"--variant", "V", "whose greets rule applies: console, fullscreen or windowed",
     [](capture_options& o, const char* v, std::string& p) { return read_variant(v, o, p); }},
    {"--hashes", "FILE", "one line per frame: index, time, hash of its pixels",
     [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::hashes>(o, v, p, "--hashes");
     }},
    {"--script", "FILE", "play the tables of a script file instead of the built-in ones",
     [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::script>(o, v, p, "--script");
     }},
    {"--quiet", nullptr, "no progress bar",
     [](capture_options& o, const char*, std::string&) {
         // Only the bar is turned off; run_capture also hides it when stderr is not a terminal.
         o.progress = false;
         return true;
     }},
};

}  // namespace

std::string capture_usage() {
    // The usage is built from the same table, so the options are listed in table order.
    return options_usage("show_capture", "Records the show frame-exactly on an offscreen context.", kCaptureOptions);
}

bool parse_capture_options(int argc, char** argv, capture_options& o, std::string& error) {
    // program_path points into argv, so it stays valid only as long as argv does.
    o.program_path = argc > 0 ? argv[0] : nullptr;
    // Help and version return true without the cross-option checks, so the caller must test o.help
    // and o.version before running.
    switch (read_options(argc, argv, kCaptureOptions, o, error)) {
    case options_read::help:
        o.help = true;
        return true;
    case options_read::version:
        o.version = true;
        return true;
    case options_read::bad:
        return false;
    case options_read::run:
        break;
    }
    // yuv420p stores one colour sample per 2x2 block, so a side such as 641 cannot be encoded;
    // PNGs, sheets and hashes accept odd sizes.
    if (!o.out.empty() && (o.width % 2 || o.height % 2)) {
        error = "--out needs an even width and height (the video's colour is stored for 2 x 2 pixel blocks)";
        return false;
    }
    // read_size already caps each side, so the product (at most 7680 x 4 = 30720) cannot overflow
    // an int.
    if (o.width * o.supersample > kMaxWidth || o.height * o.supersample > kMaxHeight) {
        error = "--supersample: " + std::to_string(o.supersample) + " times " + size_text(o.width, o.height) +
                " is " + size_text(o.width * o.supersample, o.height * o.supersample) +
                ", beyond the largest size drawn, " + size_text(kMaxWidth, kMaxHeight);
        return false;
    }
    // end above 0 means --end was given; --start 10 --end 10 is refused.
    if (o.end > 0 && o.end <= o.start) {
        error = "--end must lie after --start";
        return false;
    }
    // Sorting puts the earliest still first and the latest last; run_capture walks the list in
    // order and takes at.back() for where it stops.
    std::sort(o.at.begin(), o.at.end());
    // A still outside the recorded stretch could never be written.
    if (!o.at.empty() && o.at.front() < o.start) {
        error = "the still at " + format_seconds(o.at.front()) + " s lies before --start";
        return false;
    }
    // A still exactly at --end is refused, because the recording stops before any frame with time
    // at or after the stop.
    if (!o.at.empty() && o.end > 0 && o.at.back() >= o.end) {
        error = "the still at " + format_seconds(o.at.back()) + " s lies at or after --end";
        return false;
    }
    return true;
}

