// Runs make_music and checks the piece through the show's own audio layer: timing against the show's tables, levels, module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/data_files.h"
#include "script/show_tables.h"
#include "support/temp_dir.h"
#include "tools/generators/music/loudness.h"

namespace {

using test_support::run_command;
using test_support::temp_dir;

const std::string tool = std::string(SHOW_BINARY_DIR) + "/tools/generators/music/make_music";
constexpr double TOLERANCE = 0.020;  // seconds between a marked moment and the music's onset

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct decoded {
    std::vector<int16_t> samples;  // interleaved stereo
    int rate = 0;
    size_t frames() const { return samples.size() / 2; }
    double seconds() const { return rate ? double(frames()) / rate : 0.0; }
};

// Decodes "./DATA/music.mp3" from folder through the audio layer.
decoded decode_music(const std::string& folder) {
    platform::set_data_dir(folder);
    decoded d;
    std::string reason;
    EXPECT_TRUE(platform::audio_decode_file("./DATA/music.mp3", 0.0, d.samples, d.rate, reason)) << reason;
    return d;
}

// RMS of the mono mix between two times, in dB full scale.
double rms_db(const decoded& d, double from, double to) {
    const size_t a = size_t(from * d.rate), b = std::min(d.frames(), size_t(to * d.rate));
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) {
        const double m = (d.samples[2 * i] + d.samples[2 * i + 1]) / 65536.0;
        sum += m * m;
    }
    return 10.0 * std::log10(sum / double(std::max<size_t>(1, b - a)) + 1e-20);
}

// An onset: where the energy of the differentiated signal (which favours
// attacks over sustained low notes) jumps the most within 75 ms of a time.
// Frames of 128 samples; the jump is measured against the loudest frame
// 9 to 23 ms earlier.
struct onset {
    double time;
    double rise_db;
};

onset find_onset(const decoded& d, double expected) {
    const size_t hop = 128;
    const long centre = std::lround(expected * d.rate / hop);
    std::vector<double> level(size_t(centre + 40), -200.0);
    double previous = 0.0;
    for (size_t k = size_t(std::max(0L, centre - 40)); k < level.size(); ++k) {
        double energy = 0.0;
        for (size_t j = 0; j < hop && (k * hop + j) < d.frames(); ++j) {
            const size_t i = k * hop + j;
            const double m = (d.samples[2 * i] + d.samples[2 * i + 1]) / 65536.0;
            energy += (m - previous) * (m - previous);
            previous = m;
        }
        level[k] = 10.0 * std::log10(energy + 1e-12);
    }
    onset best{0.0, -1e9};
    for (long k = centre - 26; k <= centre + 26; ++k) {
        if (k < 8) continue;
        double before = -1e9;
        for (long j = k - 8; j <= k - 3; ++j) before = std::max(before, level[size_t(j)]);
        const double rise = level[size_t(k)] - before;
        if (rise > best.rise_db) best = {(double(k) * hop + hop / 2.0) / d.rate, rise};
    }
    return best;
}

// The moments the music must mark, taken from the show's own tables.
struct landmark {
    std::string label;
    double time;
};

std::vector<landmark> landmarks() {
    std::vector<landmark> out;
    for (const sync_event& e : sync_events)
        if (std::strncmp(e.label, "plum", 4) == 0 || std::strncmp(e.label, "pfff", 4) == 0 ||
            std::strcmp(e.label, "rozpad bielej") == 0)
            out.push_back({e.label, e.time});
    for (const overlay_cue& c : overlay_cues)
        if (c.kind == 2) out.push_back({std::string("white flash (") + c.label + ")", c.time});
    return out;
}

void expect_onsets_on_landmarks(const decoded& d, double min_rise_db) {
    const std::vector<landmark> marks = landmarks();
    ASSERT_EQ(marks.size(), 13u);  // eight plucks, three rushes, the white-out, the break-up
    for (const landmark& m : marks) {
        const onset o = find_onset(d, m.time);
        EXPECT_NEAR(o.time, m.time, TOLERANCE) << m.label;
        EXPECT_GT(o.rise_db, min_rise_db) << m.label << " at " << m.time;
    }
}

// A build that generates no data pack of its own (SHOW_DATA off: the
// sanitizer build) is handed the pack another build made from these sources.
#ifdef SHOW_PACK_HANDED_OVER
constexpr bool PACK_HANDED_OVER = true;
#else
constexpr bool PACK_HANDED_OVER = false;
#endif

// The piece comes from the data pack when the build made it (newer than the
// generator) or was handed it, else the generator writes it into a scratch
// folder; same_bytes_on_every_run runs the generator either way. The module
// is always written (that takes no rendering). Each is decoded once.
class music_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        scratch_ = std::make_unique<temp_dir>();
        module_folder_ = scratch_->path() + "/module";
        fs::create_directories(module_folder_);
        const std::string pack = std::string(SHOW_BINARY_DIR) + "/data";
        std::error_code ec;
        const bool pack_is_fresh =
            fs::exists(pack + "/music.mp3", ec) &&
            (PACK_HANDED_OVER ||
             (fs::exists(tool, ec) && fs::last_write_time(pack + "/music.mp3", ec) >= fs::last_write_time(tool, ec)));
        mp3_folder_ = pack_is_fresh ? pack : scratch_->path();
        std::string command = tool + " --module " + module_folder_ + "/music.mp3";
        if (!pack_is_fresh) command += " " + mp3_folder_ + "/music.mp3";
        status_ = run_command(command, log_);
        if (status_ != 0) return;
        mp3_ = std::make_unique<decoded>(decode_music(mp3_folder_));
        module_ = std::make_unique<decoded>(decode_music(module_folder_));
    }
    static void TearDownTestSuite() {
        mp3_.reset();
        module_.reset();
        scratch_.reset();
    }
    void SetUp() override {
        ASSERT_EQ(status_, 0) << log_;
        ASSERT_TRUE(mp3_ && mp3_->rate == 44100) << "no decoded MP3";
    }

    static std::unique_ptr<temp_dir> scratch_;
    static std::string mp3_folder_, module_folder_, log_;
    static int status_;
    static std::unique_ptr<decoded> mp3_, module_;
};
std::unique_ptr<temp_dir> music_test::scratch_;
std::string music_test::mp3_folder_, music_test::module_folder_, music_test::log_;
int music_test::status_ = -1;
std::unique_ptr<decoded> music_test::mp3_, music_test::module_;

TEST_F(music_test, plucks_rushes_white_out_and_break_up_land_on_the_show_tables) {
    expect_onsets_on_landmarks(*mp3_, 6.0);
}

TEST_F(music_test, opens_quietly_and_ends_with_the_show) {
    // Decoders trim the encoder's delay and padding: the piece is 91 s to the sample.
    EXPECT_NEAR(mp3_->seconds(), 91.0, 0.001);
    const double whole = rms_db(*mp3_, 0.0, 91.0);
    EXPECT_LT(rms_db(*mp3_, 0.0, 4.2), whole - 15.0) << "the opening before the first pluck is not quiet";
    EXPECT_GT(rms_db(*mp3_, 14.2, 22.0), whole - 6.0) << "no band after the logo";
    EXPECT_GT(rms_db(*mp3_, 87.8, 89.0), whole - 10.0) << "the final chord is missing";
    EXPECT_LT(rms_db(*mp3_, 90.4, 91.0), -70.0) << "music goes on after the show";
}

TEST_F(music_test, peaks_and_loudness_stay_within_limits) {
    // Sample peak under -1 dBFS, and integrated loudness (K-weighted, gated) in -16..-12 LUFS.
    int peak = 0;
    for (int16_t s : mp3_->samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(20.0 * std::log10(peak / 32768.0), -1.0);
    std::vector<float> f(mp3_->samples.size());
    for (size_t i = 0; i < f.size(); ++i) f[i] = mp3_->samples[i] / 32768.0f;
    const double lufs = music::integrated_loudness(f.data(), f.data() + 1, 2, mp3_->frames(), mp3_->rate);
    EXPECT_GE(lufs, -16.0);
    EXPECT_LE(lufs, -12.0);
}

TEST_F(music_test, same_bytes_on_every_run) {
    temp_dir again;
    std::string log;
    ASSERT_EQ(run_command(tool + " " + again.path() + "/music.mp3 --module " + again.path() + "/music.xm", log), 0)
        << log;
    EXPECT_TRUE(read_bytes(mp3_folder_ + "/music.mp3") == read_bytes(again.path() + "/music.mp3"));
    EXPECT_TRUE(read_bytes(module_folder_ + "/music.mp3") == read_bytes(again.path() + "/music.xm"));
}

TEST_F(music_test, module_is_the_same_piece_and_the_show_falls_back_to_it) {
    ASSERT_TRUE(module_ && module_->rate == 44100) << "the module did not decode";
    EXPECT_NEAR(module_->seconds(), 91.0, 0.2);
    EXPECT_GT(rms_db(*module_, 14.2, 88.0), -40.0) << "the module is (nearly) silent";
    expect_onsets_on_landmarks(*module_, 6.0);

    // The show's own path: the stream is refused, the module of the same name plays
    // (into SDL's dummy output: tests never need a sound card).
    platform::set_data_dir(module_folder_);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::audio_open_device(-1, 44100, 0)) << platform::audio_error_code();
    EXPECT_EQ(platform::audio_stream_from_file("./DATA/music.mp3", 0, 0, 0), 0u);
    EXPECT_EQ(platform::audio_error_code(), platform::AUDIO_ERROR_FILE_FORMAT);
    const platform::audio_handle module = platform::audio_load_module("./DATA/music.mp3", 0, 0, 0);
    EXPECT_NE(module, 0u) << platform::audio_error_code();
    EXPECT_TRUE(platform::audio_play_module(module, 0, 0, false));
    platform::audio_release();
}

TEST(music_tool, refuses_bad_arguments_and_unwritable_files) {
    struct failing_run {
        const char* arguments;
        int status;
        const char* says;
    };
    const failing_run runs[] = {
        {"", 2, "usage"},
        {"--wav", 2, "usage"},
        {"a.mp3 b.mp3", 2, "usage"},
        {"--module /nonexistent-folder/music.xm", 1, "cannot write"},
    };
    for (const failing_run& r : runs) {
        std::string log;
        EXPECT_EQ(run_command(tool + " " + r.arguments, log), r.status) << r.arguments;
        EXPECT_NE(log.find(r.says), std::string::npos) << r.arguments << ": " << log;
    }
}

TEST(loudness_meter, reads_reference_tones_and_gates_silence) {
    // A 1 kHz sine at -20 dBFS in both channels reads -20 LUFS. Silence after it is gated
    // out (ungated it would read -24.9); only the three blocks that straddle the end count.
    auto tone = [](double amplitude, double seconds, double silence) {
        std::vector<float> s;
        for (size_t i = 0; i < size_t((seconds + silence) * 48000); ++i) {
            const float v = i < size_t(seconds * 48000) ? float(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0)) : 0.0f;
            s.push_back(v);
            s.push_back(v);
        }
        return s;
    };
    struct reading {
        double amplitude, seconds, silence, lufs;
    };
    const reading cases[] = {{0.1, 5.0, 0.0, -20.0}, {0.1, 5.0, 10.0, -20.13}, {0.01, 5.0, 0.0, -40.0}, {0.0, 2.0, 0.0, -70.0}};
    for (const reading& c : cases) {
        const std::vector<float> s = tone(c.amplitude, c.seconds, c.silence);
        EXPECT_NEAR(music::integrated_loudness(s.data(), s.data() + 1, 2, s.size() / 2, 48000), c.lufs, 0.1)
            << c.amplitude << " for " << c.seconds << " s, then " << c.silence << " s of silence";
    }
}

}  // namespace
