// Prints what this build's own decoders make of the show's media, so that two
// builds (Linux with libpng and libmpg123, Windows with WIC and Media
// Foundation) can be compared file for file:
//   media_dump png FILE...           one line per file: whether it decoded, the
//                                    type, size, depth and hashes of the pixels
//                                    and the palette (names without folders)
//   media_dump pcm DATA_DIR OUT.raw  music.mp3 of the data folder decoded from
//                                    its start (audio_decode_file), raw S16 stereo
//   media_dump play DATA_DIR         plays music.mp3 on the default output the
//                                    shell's way and prints "play" the moment
//                                    it has asked for it (where the show starts
//                                    its clock), then waits for the end; for
//                                    tools/measure/audio_latency.py
//   media_dump play DATA_DIR PAUSE   the same, but pauses the music PAUSE
//                                    seconds after the play call, prints
//                                    "pause" the moment it has, and ends a
//                                    second later (audio_latency.py --pause)
//   media_dump compare-pcm REF.raw OTHER.raw [LIMIT]
//                                    the offset of OTHER against REF in frames
//                                    and the largest sample difference once
//                                    aligned; exit 1 unless the offset is 0, the
//                                    lengths agree and the difference is <= LIMIT
//                                    (default 2)
// Exit 2 on bad arguments or unreadable files.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ogl/image.h"
#include "platform/audio.h"
#include "platform/data_files.h"
#include "platform/read_file.h"

namespace {

uint64_t fnv1a(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

const char* base_name(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

int dump_png(int count, char** paths) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        std::string bytes;
        if (!platform::read_file(paths[i], bytes)) {
            std::fprintf(stderr, "cannot read %s\n", paths[i]);
            status = 2;
            continue;
        }
        ogl_image image;
        const int ok = load_png_bytes(&image, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::printf("%s %s", base_name(paths[i]), ok ? "decoded" : "refused");
        if (ok) {
            const size_t n = static_cast<size_t>(image.width) * image.height * image_bytes_per_pixel(image.type);
            std::printf(" type %d %dx%d bits %d pixels %016llx", image.type, image.width, image.height, image.bits,
                        static_cast<unsigned long long>(image.pixels ? fnv1a(image.pixels, n) : 0));
            if (image.palette)
                std::printf(" palette %016llx",
                            static_cast<unsigned long long>(fnv1a(reinterpret_cast<const unsigned char*>(image.palette),
                                                                  256 * sizeof(uint32_t))));
        }
        std::printf("\n");
    }
    return status;
}

int dump_pcm(const char* data_dir, const char* out_path) {
    platform::set_data_dir(data_dir);
    std::vector<int16_t> samples;
    int rate = 0;
    std::string reason;
    if (!platform::audio_decode_file("./DATA/music.mp3", 0.0, samples, rate, reason)) {
        std::printf("music.mp3 does not decode: %s\n", reason.c_str());
        return 1;
    }
    FILE* f = std::fopen(out_path, "wb");
    const bool ok = f && std::fwrite(samples.data(), 2, samples.size(), f) == samples.size();
    if (f && std::fclose(f) != 0) return 2;
    if (!ok) {
        std::printf("cannot write %s\n", out_path);
        return 2;
    }
    std::printf("music.mp3: %zu frames at %d Hz\n", samples.size() / 2, rate);
    return 0;
}

std::atomic<bool> g_ended{false};
void on_end(platform::audio_handle, platform::audio_handle, uint32_t, void*) { g_ended = true; }

int play(const char* data_dir, double pause_after) {
    using namespace platform;
    set_data_dir(data_dir);
    if (!audio_open_device(-1, 44100, 0)) {
        std::printf("Error(%d): %s\n", audio_error_code(), audio_error_text());
        return 1;
    }
    const audio_handle music = audio_stream_from_file("./DATA/music.mp3", 0, 0, 0);
    if (!music || !audio_set_end_sync(music, 2, 0, on_end, nullptr) || !audio_start()) {
        std::printf("Error(%d): %s\n", audio_error_code(), audio_error_text());
        audio_release();
        return 1;
    }
    audio_play_stream(music, false, 0);
    std::printf("play\n");
    std::fflush(stdout);
    const auto started = std::chrono::steady_clock::now();
    if (pause_after >= 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause_after));
        const bool paused = audio_pause_channel(music);
        std::printf(paused ? "pause\n" : "pause failed\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        audio_release();
        return paused ? 0 : 1;
    }
    while (!g_ended && std::chrono::steady_clock::now() - started < std::chrono::minutes(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("end after %.3f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    audio_release();
    return g_ended ? 0 : 1;
}

bool read_pcm(const char* path, std::vector<int16_t>& samples) {
    std::string bytes;
    if (!platform::read_file(path, bytes)) return false;
    samples.resize(bytes.size() / 4 * 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return true;
}

// The sum of absolute differences of `frames` frames of b, shifted by offset, against a from `at`.
uint64_t distance(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t at, long offset, size_t frames) {
    uint64_t sum = 0;
    for (size_t i = 2 * at; i < 2 * (at + frames); ++i) sum += static_cast<uint64_t>(std::abs(a[i] - b[i + 2 * offset]));
    return sum;
}

int compare_pcm(const char* ref_path, const char* other_path, int limit) {
    std::vector<int16_t> a, b;
    if (!read_pcm(ref_path, a) || !read_pcm(other_path, b)) {
        std::printf("cannot read the two decodes\n");
        return 2;
    }
    const size_t fa = a.size() / 2, fb = b.size() / 2;
    // Align on a stretch that starts where the reference first gets loud.
    constexpr long SEARCH = 4096;  // frames either way: more than a decoder's delay and a tag frame
    constexpr size_t WINDOW = 16384;
    size_t at = 0;
    while (at < fa && std::abs(a[2 * at]) < 1000 && std::abs(a[2 * at + 1]) < 1000) ++at;
    if (at < static_cast<size_t>(SEARCH)) at = SEARCH;
    if (at + WINDOW + SEARCH > fa || at + WINDOW + SEARCH > fb) {
        std::printf("decodes too short to align (%zu and %zu frames)\n", fa, fb);
        return 1;
    }
    long best = 0;
    uint64_t best_distance = UINT64_MAX;
    for (long off = -SEARCH; off <= SEARCH; ++off) {
        const uint64_t d = distance(a, b, at, off, WINDOW);
        if (d < best_distance) {
            best_distance = d;
            best = off;
        }
    }
    // Largest difference over all frames both have once aligned.
    const size_t first = best < 0 ? static_cast<size_t>(-best) : 0;
    const size_t last = fb > static_cast<size_t>(static_cast<long>(fa) + best) ? fa : static_cast<size_t>(static_cast<long>(fb) - best);
    int largest = 0;
    size_t where = 0;
    double square_sum = 0;
    for (size_t i = 2 * first; i < 2 * last; ++i) {
        const int d = std::abs(a[i] - b[i + 2 * best]);
        square_sum += static_cast<double>(d) * d;
        if (d > largest) {
            largest = d;
            where = i / 2;
        }
    }
    const double rms = last > first ? std::sqrt(square_sum / (2.0 * (last - first))) : 0.0;
    std::printf("frames %zu and %zu; offset %ld frames; largest difference %d (frame %zu), RMS %.3f\n", fa, fb, best,
                largest, where, rms);
    return best == 0 && fa == fb && largest <= limit ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "png") == 0) return dump_png(argc - 2, argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "pcm") == 0) return dump_pcm(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "play") == 0) return play(argv[2], -1.0);
    if (argc == 4 && std::strcmp(argv[1], "play") == 0) {
        char* end = nullptr;
        const double pause = std::strtod(argv[3], &end);
        if (end != argv[3] && *end == '\0' && pause >= 0.0 && pause <= 600.0) return play(argv[2], pause);
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "compare-pcm") == 0)
        return compare_pcm(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 2);
    std::fprintf(stderr,
                 "usage: media_dump png FILE... | pcm DATA_DIR OUT.raw | play DATA_DIR [PAUSE] | compare-pcm REF.raw OTHER.raw [LIMIT]\n");
    return 2;
}
