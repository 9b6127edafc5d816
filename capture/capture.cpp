// show_capture: the show's own start-up and player on an offscreen context,
// frames read back before each clear, sound decoded by the show's audio layer,
// both muxed by ffmpeg.
#include "capture/capture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/audio.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "script/variant.h"
#include "shell/option_values.h"
#include "shell/show_data.h"
#include "shell/show_session.h"
#include "capture/contact_sheet.h"
#include "capture/frame_image.h"
#include "capture/video_pipe.h"
#include "capture/wav_file.h"

namespace {

std::string still_name(const std::string& dir, double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "at_%07.3f.png", t);
    return (dir.empty() ? std::string(".") : dir) + "/" + buf;
}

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
    show_setup setup;
    setup.variant = o.variant == "console"      ? show_variant::console
                    : o.variant == "fullscreen" ? show_variant::fullscreen
                                                : show_variant::windowed;
    setup.data_dir = o.data.c_str();
    setup.program_path = o.program_path;
    setup.seeded = o.seeded;
    setup.seed = o.seed;

    // With --supersample the show draws at N times the size on each side and
    // each frame is box-filtered down to the output size.
    const int drawn_w = o.width * o.supersample, drawn_h = o.height * o.supersample;
    platform::offscreen_gl gl(drawn_w, drawn_h);
    if (!gl.ok()) {
        std::printf("No OpenGL context for the capture: %s\n", gl.error().c_str());
        return 1;
    }
    if (!show_load(setup)) return 1;
    glViewport(0, 0, drawn_w, drawn_h);
    // Frames lie on the grid of a run from 0 at this rate; a later start
    // replays the frames before it, so the capture shows that run's frames.
    show_run run;
    const long first_frame = run.start_at(o.start, o.fps);
    const double start_time = frame_time(first_frame, o.fps);

    // Where the recording stops: the end marker, --end, or the last still.
    // With --at, --png names where the stills go rather than asking for every frame.
    const bool only_stills = o.out.empty() && o.sheet.empty() && o.hashes.empty();
    double stop = o.end > 0 ? o.end : 1e9;
    // A still is the first frame at or after its time, up to a frame later.
    if (only_stills && !o.at.empty()) stop = std::min(stop, o.at.back() + 1.0 / o.fps);
    // The picture ends there or at the end of the show being played; the
    // sound with it, or at the end of the music when that comes first.
    const double nominal_end = std::min(stop, show_end);

    video_pipe ffmpeg;
    std::string wav;
    if (!o.out.empty()) {
        std::vector<int16_t> samples;
        int rate = 44100;
        std::string reason;
        if (!platform::audio_decode_file(MUSIC_DATA_NAME, start_time, samples, rate, reason)) {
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
                           "-movflags", "+faststart", o.out},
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
    std::vector<uint8_t> drawn(o.supersample > 1 ? static_cast<size_t>(drawn_w) * drawn_h * 4 : 0);
    contact_sheet sheet(o.width, o.height);
    size_t next_still = 0;
    double next_sheet = start_time;
    const size_t row_bytes = static_cast<size_t>(o.width) * 4;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const bool show_progress = o.progress && ::isatty(2);
    const auto t0 = std::chrono::steady_clock::now();
    int written = 0;
    bool ok = true;
    // The picture presented, read back; the clear is the run's after each frame.
    bool taken = false;
    const std::function<void(double)> take_frame = [&](double) {
        // The video takes the frame as GL gives it (bottom row first);
        // the other outputs want it top row first.
        uint8_t* pixels = video ? ffmpeg.next_buffer() : readback.data();
        if (drawn.empty()) {
            glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        } else {
            glReadPixels(0, 0, drawn_w, drawn_h, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
            box_reduce(drawn.data(), o.width, o.height, o.supersample, pixels);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (pictures)
            for (int y = 0; y < o.height; ++y)
                std::memcpy(frame.row(o.height - 1 - y), pixels + y * row_bytes, row_bytes);
        if (video) ffmpeg.submit(pixels);
        taken = true;
    };
    for (long k = 0;; ++k) {
        const double t = frame_time(first_frame + k, o.fps);
        if (t >= stop) break;
        taken = false;
        if (run.step(t, take_frame) == FRAME_SHOW_OVER) break;
        // Nothing presented: the picture stays as it was.
        if (!taken && video) ffmpeg.repeat();
        if (video && ffmpeg.failed()) {
            std::printf("ffmpeg stopped taking frames\n");
            ok = false;
            break;
        }
        if (!o.png_dir.empty() && o.at.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
            ok = write_png(o.png_dir + name, frame, png_effort::fast) && ok;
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
