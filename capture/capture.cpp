// show_capture: the show's own start-up and player on an offscreen context,
// frames read back before each clear, sound decoded by the show's audio layer,
// both muxed by ffmpeg.
#include "capture/capture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/audio.h"
#include "platform/data_files.h"
#include "platform/runtime_random.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "script/variant.h"
#include "shell/option_values.h"
#include "shell/shell.h"
#include "capture/frame_image.h"
#include "capture/video_pipe.h"

namespace {

// A time in seconds as the user would write it (up to six significant digits).
std::string format_seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data_bytes);
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

std::string still_name(const std::string& dir, double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "at_%07.3f.png", t);
    return (dir.empty() ? std::string(".") : dir) + "/" + buf;
}

// The contact sheet: thumbnails in a grid, each with its show time below it.
class contact_sheet {
public:
    contact_sheet(int frame_w, int frame_h) {
        thumb_w_ = 192;
        thumb_h_ = std::max(1, frame_h * thumb_w_ / std::max(1, frame_w));
    }
    void add(const frame_image& frame, double t) {
        thumbs_.push_back(scale_down(frame, thumb_w_, thumb_h_));
        times_.push_back(t);
    }
    bool write(const std::string& path) const {
        const int cols = 6, pad = 8, label = 16;
        const int rows = static_cast<int>((thumbs_.size() + cols - 1) / cols);
        frame_image sheet;
        sheet.width = pad + cols * (thumb_w_ + pad);
        sheet.height = pad + std::max(1, rows) * (thumb_h_ + label + pad);
        sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 40);
        for (size_t i = 0; i < thumbs_.size(); ++i) {
            const int x = pad + static_cast<int>(i % cols) * (thumb_w_ + pad);
            const int y = pad + static_cast<int>(i / cols) * (thumb_h_ + label + pad);
            blit(sheet, thumbs_[i], x, y);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", times_[i]);
            draw_label(sheet, x, y + thumb_h_ + 3, buf, 2, 230);
        }
        return write_png(path, sheet);
    }

private:
    int thumb_w_, thumb_h_;
    std::vector<frame_image> thumbs_;
    std::vector<double> times_;
};

void print_progress(double done, double total, int frames, double elapsed) {
    const int width = 30;
    const double frac = total > 0 ? std::min(1.0, done / total) : 1.0;
    const int filled = static_cast<int>(frac * width);
    const double fps = elapsed > 0 ? frames / elapsed : 0.0;
    const double left = frac > 0 ? elapsed * (1.0 - frac) / frac : 0.0;
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%  %6.1f fps  %4.0f s left ", filled, "##############################",
                 width - filled, "..............................", static_cast<int>(frac * 100), fps, left);
    std::fflush(stderr);
}

}  // namespace

std::string capture_usage() {
    static const char* const rows[][2] = {
        {"--out FILE.mp4", "H.264 video with the music (AAC), through ffmpeg"},
        {"--png DIR", "every frame as a PNG (with --at: where the stills go)"},
        {"--at T1,T2,...", "stills at those show times"},
        {"--sheet FILE.png", "a contact sheet: a still every 3 s, labelled with its time"},
        {"--size WxH", "frame size (default 640x480)"},
        {"--fps N", "frame rate (default 60)"},
        {"--start S", "where the recording starts (default 0)"},
        {"--end S", "where it ends (default: the show's end)"},
        {"--seed N", "seed the show's random sequence (0 to 4294967295)"},
        {"--data DIR", "take the data files from DIR"},
        {"--variant V", "whose greets rule applies: console, fullscreen or windowed"},
        {"--hashes FILE", "one line per frame: index, time, hash of its pixels"},
        {"--script FILE", "play the tables of a script file instead of the built-in ones"},
        {"--quiet", "no progress bar"},
        {"-h, --help", "print this help and exit"},
        {"--version", "print the version and exit"},
    };
    std::string text = "usage: show_capture [OPTION]...\nRecords the show frame-exactly on an offscreen context.\n\n";
    char line[160];
    for (const auto& r : rows) {
        std::snprintf(line, sizeof line, "  %-18s %s\n", r[0], r[1]);
        text += line;
    }
    return text;
}

namespace {

// One option of show_capture: its name, whether it takes a value, and what
// the value does to the options (false: a bad value, the problem said).
struct capture_option {
    const char* name;
    const char* value;  // the value's name in messages; null for a flag
    bool (*apply)(capture_options& o, const char* v, std::string& problem);
};

bool read_size(const char* v, capture_options& o, std::string& problem) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') && w >= 16 && h >= 16 &&
        w <= 7680 && h <= 4320 && std::isdigit(static_cast<unsigned char>(v[0]))) {
        o.width = w;
        o.height = h;
        return true;
    }
    problem = std::string("--size: '") + v + "' is not a size WxH from 16x16 to 7680x4320";
    return false;
}

bool read_stills(const char* v, capture_options& o, std::string& problem) {
    std::stringstream ss(v);
    std::string item;
    while (std::getline(ss, item, ',')) {
        double t = 0.0;
        if (!read_seconds_option("--at", item.c_str(), t, problem)) return false;
        o.at.push_back(t);
    }
    if (o.at.empty()) {
        problem = std::string("--at: '") + v + "' names no time";
        return false;
    }
    return true;
}

bool read_variant(const char* v, capture_options& o, std::string& problem) {
    o.variant = v;
    if (o.variant == "console" || o.variant == "fullscreen" || o.variant == "windowed") return true;
    problem = std::string("--variant: '") + v + "' is not console, fullscreen or windowed";
    return false;
}

// An output or input file or folder: not empty.
template <std::string capture_options::*field>
bool read_path(capture_options& o, const char* v, std::string& problem, const char* option) {
    o.*field = v;
    return read_path_option(option, v, problem);
}

const capture_option kCaptureOptions[] = {
    {"--out", "FILE.mp4", [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::out>(o, v, p, "--out"); }},
    {"--png", "DIR", [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::png_dir>(o, v, p, "--png"); }},
    {"--sheet", "FILE.png", [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::sheet>(o, v, p, "--sheet"); }},
    {"--hashes", "FILE", [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::hashes>(o, v, p, "--hashes"); }},
    {"--data", "DIR", [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::data>(o, v, p, "--data"); }},
    {"--script", "FILE", [](capture_options& o, const char* v, std::string& p) {
         return read_path<&capture_options::script>(o, v, p, "--script"); }},
    {"--quiet", nullptr, [](capture_options& o, const char*, std::string&) {
         o.progress = false;
         return true; }},
    {"--variant", "V", [](capture_options& o, const char* v, std::string& p) { return read_variant(v, o, p); }},
    {"--fps", "N", [](capture_options& o, const char* v, std::string& p) {
         return read_whole_option("--fps", v, 1, 1000, o.fps, p); }},
    {"--seed", "N", [](capture_options& o, const char* v, std::string& p) {
         o.seeded = true;
         return read_seed_option("--seed", v, o.seed, p); }},
    {"--start", "S", [](capture_options& o, const char* v, std::string& p) {
         return read_seconds_option("--start", v, o.start, p); }},
    {"--end", "S", [](capture_options& o, const char* v, std::string& p) {
         if (!read_seconds_option("--end", v, o.end, p)) return false;
         if (o.end > 0.0) return true;
         p = std::string("--end: '") + v + "' is not after 0 s";
         return false; }},
    {"--size", "WxH", [](capture_options& o, const char* v, std::string& p) { return read_size(v, o, p); }},
    {"--at", "T1,T2,...", [](capture_options& o, const char* v, std::string& p) { return read_stills(v, o, p); }},
};

}  // namespace

bool parse_capture_options(int argc, char** argv, capture_options& o, std::string& error) {
    o.program_path = argc > 0 ? argv[0] : nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        }
        if (a == "--version") {
            o.version = true;
            return true;
        }
        const capture_option* row = nullptr;
        for (const capture_option& r : kCaptureOptions)
            if (a == r.name) row = &r;
        if (!row) {
            error = unknown_option_problem(a);
            return false;
        }
        const char* v = nullptr;
        if (row->value) {
            if (i + 1 >= argc) {
                error = missing_value_problem(a, row->value);
                return false;
            }
            v = argv[++i];
        }
        if (!row->apply(o, v, error)) return false;
    }
    if (!o.out.empty() && (o.width % 2 || o.height % 2)) {
        error = "--out needs an even width and height (the video's colour is stored for 2 x 2 pixel blocks)";
        return false;
    }
    if (o.end > 0 && o.end <= o.start) {
        error = "--end must lie after --start";
        return false;
    }
    std::sort(o.at.begin(), o.at.end());
    // A still outside the recorded stretch could never be written.
    if (!o.at.empty() && o.at.front() < o.start) {
        error = "the still at " + format_seconds(o.at.front()) + " s lies before --start";
        return false;
    }
    if (!o.at.empty() && o.end > 0 && o.at.back() >= o.end) {
        error = "the still at " + format_seconds(o.at.back()) + " s lies at or after --end";
        return false;
    }
    return true;
}

int run_capture(const capture_options& o) {
    // Said before anything is loaded: the video is encoded by ffmpeg.
    if (!o.out.empty() && !program_on_path("ffmpeg")) {
        std::printf("Cannot write %s: no ffmpeg on the PATH (the video is encoded by ffmpeg)\n", o.out.c_str());
        return 2;
    }
    static show_script script;  // played for the rest of the process
    if (!o.script.empty()) {
        std::string error;
        if (!read_script_file(o.script, script, error)) {
            std::printf("Script error: %s\n", error.c_str());
            return 2;
        }
        use_show_tables(script.tables());
    }
    // What lies at or after the end of the show could never be recorded.
    const double show_end = show_end_time(show_tables());
    std::string problem = start_problem("--start", o.start, show_end);
    if (problem.empty() && frame_time(first_frame_at(o.start, o.fps), o.fps) >= show_end)
        problem = "--start: no frame at " + std::to_string(o.fps) + " fps lies between " + format_seconds(o.start) +
                  " s and the end of the show (" + format_seconds(show_end) + " s)";
    if (!problem.empty()) {
        std::printf("%s: nothing to record\n", problem.c_str());
        return 2;
    }
    if (!o.at.empty() && o.at.back() >= show_end) {
        std::printf("%s\n", still_problem(o.at.back(), "--start", o.start, show_end).c_str());
        return 2;
    }
    platform::choose_data_dir(o.data.empty() ? nullptr : o.data.c_str(), o.program_path);
    current_variant = o.variant == "console" ? show_variant::console
                      : o.variant == "fullscreen" ? show_variant::fullscreen
                                                  : show_variant::windowed;

    platform::offscreen_gl gl(o.width, o.height);
    if (!gl.ok()) {
        std::printf("No OpenGL context for the capture: %s\n", gl.error().c_str());
        return 1;
    }
    show_srand(o.seeded ? o.seed : static_cast<uint32_t>(platform::counter()));
    if (!check_data_files()) return 1;
    show_init();
    glViewport(0, 0, o.width, o.height);
    // Frames lie on the grid of a run from 0 at this rate; a later start
    // replays the frames before it, so the capture shows that run's frames.
    long last_drawn = -1;
    const long first_frame = show_replay(o.start, o.fps, &last_drawn);
    const double start_time = frame_time(first_frame, o.fps);

    // Where the recording stops: the end marker, --end, or the last still.
    // With --at, --png names where the stills go rather than asking for every frame.
    const bool only_stills = o.out.empty() && o.sheet.empty() && o.hashes.empty();
    double stop = o.end > 0 ? o.end : 1e9;
    // A still is the first frame at or after its time, up to a frame later.
    if (only_stills && !o.at.empty()) stop = std::min(stop, o.at.back() + 1.0 / o.fps);
    const double nominal_end = std::min(stop, 90.0);

    video_pipe ffmpeg;
    std::string wav;
    if (!o.out.empty()) {
        std::vector<int16_t> samples;
        int rate = 44100;
        std::string reason;
        if (!platform::audio_decode_file("./DATA/music.mp3", start_time, samples, rate, reason)) {
            std::printf("Error: Can't play the music file (%s)\n", reason.c_str());
            return 1;
        }
        const size_t keep = static_cast<size_t>(std::max(0.0, nominal_end - start_time) * rate) * 2;
        if (samples.size() > keep) samples.resize(keep);
        wav = o.out + ".audio.wav";
        if (!write_wav(wav, samples, rate)) {
            std::printf("Cannot write %s\n", wav.c_str());
            return 1;
        }
        const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
        if (!ffmpeg.start({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p",
                           "-s", size, "-framerate", std::to_string(o.fps), "-i", "-", "-i", wav, "-c:v", "libx264",
                           "-preset", "veryfast", "-crf", "20", "-colorspace", "smpte170m", "-color_primaries",
                           "smpte170m", "-color_trc", "smpte170m", "-color_range", "tv", "-c:a", "aac", "-b:a", "192k",
                           "-shortest", "-movflags", "+faststart", o.out},
                          o.width, o.height)) {
            std::printf("Cannot start ffmpeg\n");
            std::remove(wav.c_str());
            return 1;
        }
    }
    if (!o.png_dir.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows as PNGs not written
        std::filesystem::create_directory(o.png_dir, ignored);
    }
    FILE* hashes = o.hashes.empty() ? nullptr : std::fopen(o.hashes.c_str(), "w");

    const bool video = !o.out.empty();
    const bool pictures = !o.png_dir.empty() || !o.at.empty() || !o.sheet.empty() || hashes;
    frame_image frame;
    frame.width = o.width;
    frame.height = o.height;
    frame.rgba.assign(static_cast<size_t>(o.width) * o.height * 4, 0);
    std::vector<uint8_t> readback(video ? 0 : frame.rgba.size());
    contact_sheet sheet(o.width, o.height);
    size_t next_still = 0;
    double next_sheet = start_time;
    const size_t row_bytes = static_cast<size_t>(o.width) * 4;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const bool show_progress = o.progress && ::isatty(2);
    const auto t0 = std::chrono::steady_clock::now();
    int written = 0;
    bool ok = true;
    for (long k = 0;; ++k) {
        const double t = frame_time(first_frame + k, o.fps);
        if (t >= stop) break;
        const int r = show_frame(t);
        if (r == 0) break;
        // The frame drawn, read back; the clear is the run's after each frame.
        auto take_frame = [&] {
            // The video takes the frame as GL gives it (bottom row first);
            // the other outputs want it top row first.
            uint8_t* pixels = video ? ffmpeg.next_buffer() : readback.data();
            glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (pictures)
                for (int y = 0; y < o.height; ++y)
                    std::memcpy(frame.row(o.height - 1 - y), pixels + y * row_bytes, row_bytes);
            if (video) ffmpeg.submit(pixels);
        };
        if (r == 2)
            take_frame();
        else if (k == 0 && last_drawn >= 0)
            // A start on a frame that draws nothing shows the run's last picture before it.
            show_redraw_last(last_drawn, first_frame, t, o.fps, take_frame);
        else if (video)
            ffmpeg.repeat();
        if (video && ffmpeg.failed()) {
            std::printf("ffmpeg stopped taking frames\n");
            ok = false;
            break;
        }
        if (!o.png_dir.empty() && o.at.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
            ok = write_png(o.png_dir + name, frame) && ok;
        }
        while (next_still < o.at.size() && t + 1e-9 >= o.at[next_still]) {
            const std::string name = still_name(o.png_dir, o.at[next_still]);
            if (!write_png(name, frame)) {
                std::printf("Cannot write %s\n", name.c_str());
                ok = false;
            }
            ++next_still;
        }
        if (!o.sheet.empty() && t + 1e-9 >= next_sheet) {
            sheet.add(frame, t);
            next_sheet += o.sheet_every;
        }
        if (hashes) std::fprintf(hashes, "%ld %.6f %016llx\n", k, t, static_cast<unsigned long long>(frame_hash(frame)));
        ++written;
        if (show_progress && (k % 15 == 0)) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            print_progress(t - start_time, nominal_end - start_time, written, elapsed);
        }
    }
    // Stills the recording never reached (past the show's end marker).
    for (; next_still < o.at.size(); ++next_still) {
        std::printf("No still at %s s: the show ended before it\n", format_seconds(o.at[next_still]).c_str());
        ok = false;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (show_progress) {
        print_progress(1, 1, written, elapsed);
        std::fprintf(stderr, "\n");
    }
    if (hashes) std::fclose(hashes);
    if (!o.out.empty()) {
        const int rc = ffmpeg.finish();
        std::remove(wav.c_str());
        if (rc != 0) {
            std::printf("ffmpeg failed with status %d\n", rc);
            ok = false;
        }
    }
    if (!o.sheet.empty() && !sheet.write(o.sheet)) {
        std::printf("Cannot write %s\n", o.sheet.c_str());
        ok = false;
    }
    std::printf("Captured %d frames in %.2f s (%.1f frames per second)\n", written, elapsed,
                elapsed > 0 ? written / elapsed : 0.0);
    return ok ? 0 : 1;
}
