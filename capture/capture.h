// Recording the show frame-exactly on an offscreen context, driven by a
// virtual clock: show time advances by exactly 1/fps per frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/seek.h"

struct capture_options {
    std::string out;          // .mp4 (H.264 + AAC through ffmpeg); empty: no video
    std::string png_dir;      // every frame as PNG (or, with `at`, where the stills go)
    std::vector<double> at;   // stills at these show times
    std::string sheet;        // contact sheet PNG
    double sheet_every = 3.0; // seconds between contact-sheet stills
    std::string hashes;       // one line per frame: index, time, hash of the pixels
    std::string data;         // data folder; empty: as the show chooses it
    std::string script;       // the show's tables from this file; empty: the compiled-in ones
    std::string variant = "console";
    int width = 640;
    int height = 480;
    int fps = FRAME_GRID_FPS;
    int supersample = 1;      // frames drawn at this many times the size on each side, then filtered down
    bool seeded = false;
    uint32_t seed = 0;
    double start = 0.0;
    double end = -1.0;        // below 0: until the show's end marker
    bool progress = true;
    const char* program_path = nullptr;
    bool help = false;        // --help or -h: print the usage and stop
    bool version = false;     // --version: print the version and stop
};

// The usage text: one line per option.
std::string capture_usage();

// A time in seconds as the user would write it (up to six significant
// digits), as the messages give it.
std::string format_seconds(double t);

// Parses the command line; false with a message in error on a bad option.
bool parse_capture_options(int argc, char** argv, capture_options& o, std::string& error);

// Runs the capture; the process exit status (0 done, 1 start-up failure like
// the show's, 2 a bad script file, or an output asked for and not written,
// such as a still at a time the recording never reached).
int run_capture(const capture_options& o);
