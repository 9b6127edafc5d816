// make_music: composes and synthesizes the show's music; writes the MP3, and on request a WAV and a module of the piece.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/generators/music/audio_files.h"
#include "tools/generators/music/loudness.h"
#include "tools/generators/music/module_file.h"
#include "tools/generators/music/render.h"
#include "tools/generators/music/score.h"

namespace {

// Prints the synopsis and returns 2, so bad arguments exit with a different status from write
// failures, which return 1.
int usage() {
    std::fprintf(stderr, "usage: make_music [OUT.mp3] [--wav OUT.wav] [--module OUT.xm] [--tempo OUT.txt]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mp3_path, wav_path, module_path, tempo_path;
    for (int i = 1; i < argc; ++i) {
        // A flag takes a value only when another argument follows; a trailing "--wav" with nothing
        // after it starts with '-' and so falls through to usage.
        const bool has_value = i + 1 < argc;
        // Only the first argument that is not a flag becomes the MP3 path; a second one ends in
        // usage.
        if (std::strcmp(argv[i], "--wav") == 0 && has_value) wav_path = argv[++i];
        else if (std::strcmp(argv[i], "--module") == 0 && has_value) module_path = argv[++i];
        else if (std::strcmp(argv[i], "--tempo") == 0 && has_value) tempo_path = argv[++i];
        else if (argv[i][0] != '-' && mp3_path.empty()) mp3_path = argv[i];
        else return usage();
    }
    // At least one output must be asked for; otherwise nothing would be written.
    if (mp3_path.empty() && wav_path.empty() && module_path.empty() && tempo_path.empty()) return usage();
    // The piece's tempo for the show's editor, which snaps times to its beats.
    if (!tempo_path.empty()) {
        FILE* f = std::fopen(tempo_path.c_str(), "w");
        // Both the print and the close are checked, because a buffered write error may only show
        // up at fclose.
        const bool ok = f && std::fprintf(f, "# beats a minute of music.mp3\n%g\n", music::BEATS_PER_MINUTE) > 0;
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "make_music: cannot write %s\n", tempo_path.c_str());
            return 1;
        }
        std::printf("make_music: wrote %s\n", tempo_path.c_str());
    }

    // The timer starts after the tempo file, so the final report covers compose, module, render
    // and the audio writes.
    const auto began = std::chrono::steady_clock::now();
    const music::score piece = music::compose();
    std::string reason;
    if (!module_path.empty()) {
        if (!music::write_module(piece, module_path, reason)) {
            std::fprintf(stderr, "make_music: %s\n", reason.c_str());
            return 1;
        }
        std::printf("make_music: wrote %s\n", module_path.c_str());
    }
    // The module needs only the score, so rendering is skipped when no audio file is wanted.
    if (mp3_path.empty() && wav_path.empty()) return 0;

    const music::stereo_buffer audio = music::render_piece(piece);
    float peak = 0.0f;
    // The peak is the largest absolute sample over both channels.
    for (size_t i = 0; i < audio.frames(); ++i) peak = std::max(peak, std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i])));
    std::printf("make_music: %zu notes, %.1f s, %.2f LUFS, peak %.2f dBFS\n", piece.notes.size(),
                double(audio.frames()) / music::SAMPLE_RATE,
                music::integrated_loudness(audio.left.data(), audio.right.data(), 1, audio.frames(), music::SAMPLE_RATE),
                20.0 * std::log10(std::max(peak, 1e-9f)));
    if (!wav_path.empty()) {
        // The WAV is written before the MP3; a failure returns at once, so the MP3 is not written.
        if (!music::write_wav(audio, wav_path, reason)) {
            std::fprintf(stderr, "make_music: %s\n", reason.c_str());
            return 1;
        }
        std::printf("make_music: wrote %s\n", wav_path.c_str());
    }
    if (!mp3_path.empty()) {
        if (!music::write_mp3(audio, mp3_path, reason)) {
            std::fprintf(stderr, "make_music: %s\n", reason.c_str());
            return 1;
        }
        std::printf("make_music: wrote %s\n", mp3_path.c_str());
    }
    std::printf("make_music: %.1f s to compose, render and write\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return 0;
}
