// The audio layer with a device: SDL's dummy driver (headless, real-time
// pace) for the calls, their error codes and the end sync, and its disk driver
// to hear what comes out: the sound itself and the volume applied to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_fixtures.h"
#include "platform/audio.h"
#include "platform/data_files.h"
#include "support/temp_dir.h"

namespace {

using namespace audio_fixtures;
using namespace platform;
using clock_type = std::chrono::steady_clock;

const char* const MUSIC = "./DATA/music.mp3";

// Each test starts with no device open, a data folder of its own and SDL's
// dummy driver; it may write music.mp3 and switch the driver.
class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Releasing first means a device left open by an earlier test cannot turn this test's open
        // into AUDIO_ERROR_ALREADY, and resetting the driver undoes any switch to the disk driver.
        audio_release();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Each test gets its own temp folder, so music.mp3 from one test is never seen by another.
        platform::set_data_dir(dir.path() + "/data");
    }
    void TearDown() override {
        audio_release();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Without this a later test that switches to the disk driver could write into an earlier
        // test's output file.
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // The file lands in the folder given to set_data_dir, where MUSIC is opened; tests that never
    // call this see a missing file.
    void music(const std::string& bytes) { dir.write("data/music.mp3", bytes); }

    // The shell's order: the stream, else the module of the same name.
    audio_handle load_music(bool& is_stream) {
        // When both loads fail, the error code left behind is the module load's, since that call
        // runs last.
        is_stream = true;
        audio_handle h = audio_stream_from_file(MUSIC, 0, 0, 0x20000);
        if (!h) {
            is_stream = false;
            h = audio_load_module(MUSIC, 0, 0, 5);
        }
        return h;
    }

    test_support::temp_dir dir;
};

// These are globals because the end sync takes a plain function. They are atomics because the
// callback may run on another thread while the test polls. Each test that uses them resets
// g_end_count to 0 first.
std::atomic<int> g_end_count{0};
std::atomic<audio_handle> g_end_channel{0};
void count_end(audio_handle, audio_handle channel, uint32_t, void* user) {
    g_end_channel = channel;
    g_end_count.fetch_add(1);
    // A non-null user pointer must point to an std::atomic<bool>. This shows the user argument
    // given to audio_set_end_sync reaches the callback unchanged.
    if (user) static_cast<std::atomic<bool>*>(user)->store(true);
}

// The loop polls every 2 ms until the count reaches at_least or the deadline passes. A sync that
// never runs gives false instead of hanging the test.
bool wait_for(const std::atomic<int>& count, int at_least, double seconds) {
    const auto until = clock_type::now() + std::chrono::duration<double>(seconds);
    while (count.load() < at_least && clock_type::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return count.load() >= at_least;
}

TEST_F(AudioDevice, CallsBeforeTheDeviceIsOpenFailWithNotInit) {
    // The file exists here, so every failure below comes from the closed device and not from a
    // missing file.
    music(make_mp3(0.2, 440.0, 0.5));
    EXPECT_EQ(audio_stream_from_file(MUSIC, 0, 0, 0), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_NOT_INIT);
    EXPECT_EQ(audio_load_module(MUSIC, 0, 0, 0), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_NOT_INIT);
    EXPECT_FALSE(audio_start());
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_NOT_INIT);
    EXPECT_FALSE(audio_play_stream(1, false, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_NOT_INIT);
    EXPECT_EQ(audio_set_end_sync(1, 2, 0, count_end, nullptr), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_NOT_INIT);
    EXPECT_FALSE(audio_set_volume(50));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_NOT_INIT);
    // With no device open, -1 is what audio_volume returns in place of a volume.
    EXPECT_EQ(audio_volume(), -1);
    audio_release();  // harmless with nothing open
    // The release resets the error code to AUDIO_OK even though nothing was open.
    EXPECT_EQ(audio_error_code(), AUDIO_OK);
}

TEST_F(AudioDevice, OpenChecksItsArgumentsAndRefusesASecondOpen) {
    // Flags of 1, a 100 Hz rate and device -5 are each rejected with AUDIO_ERROR_PARAM. Device -1
    // with 44100 Hz and flags 0 is accepted.
    EXPECT_FALSE(audio_open_device(-1, 44100, 1));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    EXPECT_FALSE(audio_open_device(-1, 100, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    EXPECT_FALSE(audio_open_device(-5, 44100, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    EXPECT_EQ(audio_error_code(), AUDIO_OK);
    // A freshly opened device starts at full volume, 100.
    EXPECT_EQ(audio_volume(), 100);
    EXPECT_FALSE(audio_open_device(-1, 44100, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_ALREADY);
    audio_release();
    EXPECT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();  // open again after release
}

TEST_F(AudioDevice, NoDriverAtAllFailsWithDriver) {
    // An unknown SDL driver name makes the open fail as a driver error with a non-empty text.
    // TearDown restores the dummy driver.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(audio_open_device(-1, 44100, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_DRIVER);
    EXPECT_STRNE(audio_error_text(), "");
}

TEST_F(AudioDevice, MissingFileFailsBothLoadsWithFileOpen) {
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    // This test never calls music(), so music.mp3 does not exist.
    EXPECT_EQ(audio_stream_from_file(MUSIC, 0, 0, 0), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_OPEN);
    EXPECT_EQ(audio_load_module(MUSIC, 0, 0, 0), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_OPEN);
    EXPECT_EQ(audio_stream_from_file("../music.mp3", 0, 0, 0), 0u);  // outside the data folder
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_OPEN);
}

TEST_F(AudioDevice, NonAudioBytesFailBothLoadsWithFileFormat) {
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    // The cases are an empty file, two random buffers from different seeds and sizes, and a fake
    // RIFF/WAVE header. Each must fail both the stream and the module load with
    // AUDIO_ERROR_FILE_FORMAT. The size printed on failure tells which case it was.
    for (const std::string& bytes : {std::string(), random_bytes(50000, 1), random_bytes(777, 2),
                                     std::string("RIFF....WAVEfmt not really")}) {
        music(bytes);
        bool is_stream = true;
        EXPECT_EQ(load_music(is_stream), 0u) << bytes.size();
        EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_FORMAT) << audio_error_text();
    }
}

TEST_F(AudioDevice, OffsetPastTheEndIsOutOfRange) {
    const std::string mp3 = make_mp3(0.2, 440.0, 0.5);
    music(mp3);
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    // An offset one byte past the file's end is a parameter error, not a file error.
    EXPECT_EQ(audio_stream_from_file(MUSIC, mp3.size() + 1, 0, 0), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    // A slice that is the whole file is the file.
    EXPECT_NE(audio_stream_from_file(MUSIC, 0, mp3.size(), 0), 0u) << audio_error_text();
}

TEST_F(AudioDevice, BadHandlesFailWithHandle) {
    music(make_mp3(0.2, 440.0, 0.5));
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    const audio_handle stream = audio_stream_from_file(MUSIC, 0, 0, 0);
    ASSERT_NE(stream, 0u) << audio_error_text();
    // Handle 0 and stream + 1000 were never issued. Streams and modules are separate kinds, so a
    // stream handle is also refused by audio_play_module.
    EXPECT_FALSE(audio_play_stream(0, false, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    EXPECT_FALSE(audio_play_stream(stream + 1000, false, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    EXPECT_FALSE(audio_play_module(stream, 0, -1, true));  // a stream is no module
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    EXPECT_FALSE(audio_seek_seconds(stream + 1000, 1.0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    EXPECT_EQ(audio_set_end_sync(stream + 1000, 2, 0, count_end, nullptr), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    // Sync type 1 is rejected as a parameter, while type 2 is accepted everywhere else.
    EXPECT_EQ(audio_set_end_sync(stream, 1, 0, count_end, nullptr), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    EXPECT_FALSE(audio_seek_seconds(stream, -1.0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    // 101 is refused, so 100 is the largest volume.
    EXPECT_FALSE(audio_set_volume(101));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    // A handle from before a release names nothing after it.
    audio_release();
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    EXPECT_FALSE(audio_play_stream(stream, false, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
}

TEST_F(AudioDevice, EndSyncRunsWhenAShortStreamEnds) {
    music(make_mp3(0.3, 440.0, 0.5));
    // The counter is global and outlives earlier tests, so it must start from 0 here.
    g_end_count = 0;
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    bool is_stream = false;
    const audio_handle h = load_music(is_stream);
    ASSERT_NE(h, 0u) << audio_error_text();
    EXPECT_TRUE(is_stream);
    std::atomic<bool> flagged{false};
    const audio_handle sync = audio_set_end_sync(h, 2, 0, count_end, &flagged);
    ASSERT_NE(sync, 0u);
    // The sync gets a handle of its own, distinct from the stream it watches.
    EXPECT_NE(sync, h);
    ASSERT_TRUE(audio_start()) << audio_error_text();
    const auto started = clock_type::now();
    ASSERT_TRUE(audio_play_stream(h, false, 4));
    EXPECT_TRUE(audio_channel_active(h));
    ASSERT_TRUE(wait_for(g_end_count, 1, 3.0)) << "the end sync never ran";
    const double took = std::chrono::duration<double>(clock_type::now() - started).count();
    // The tone lasts 0.3 s. Taking longer than 0.2 s shows it was not ended early, and the 2.0 s
    // limit leaves room for start-up and buffering.
    EXPECT_GT(took, 0.2);  // the dummy driver plays at real-time pace
    EXPECT_LT(took, 2.0);
    EXPECT_TRUE(flagged.load());
    // The channel handed to the callback is the stream handle itself.
    EXPECT_EQ(g_end_channel.load(), h);
    EXPECT_FALSE(audio_channel_active(h));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The 60 ms wait gives a second, wrong call time to arrive.
    EXPECT_EQ(g_end_count.load(), 1);  // once per end
}

TEST_F(AudioDevice, SeekPastTheEndEndsAtOnce) {
    music(make_mp3(1.0, 440.0, 0.5));  // long enough that a missed seek shows
    g_end_count = 0;
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    const audio_handle h = audio_stream_from_file(MUSIC, 0, 0, 0);
    ASSERT_NE(h, 0u) << audio_error_text();
    ASSERT_NE(audio_set_end_sync(h, 2, 0, count_end, nullptr), 0u);
    // A seek far beyond the 1 s file is accepted, not refused.
    EXPECT_TRUE(audio_seek_seconds(h, 95.0));
    ASSERT_TRUE(audio_start());
    const auto started = clock_type::now();
    ASSERT_TRUE(audio_play_stream(h, false, 0));
    ASSERT_TRUE(wait_for(g_end_count, 1, 2.0));
    // Under 0.5 s, against the full second a seek that did nothing would take.
    EXPECT_LT(std::chrono::duration<double>(clock_type::now() - started).count(), 0.5);
    // Playing again restarts it from the beginning.
    ASSERT_TRUE(audio_play_stream(h, false, 0));
    // The channel is active right after the call, so the stream is playing again rather than being
    // stuck at its end.
    EXPECT_TRUE(audio_channel_active(h));
}

// Plays music.mp3 the shell's way with the disk driver at a volume and returns
// what came out (raw S16 stereo at 44100 Hz), once the end sync has run.
std::vector<int16_t> play_to_disk(const test_support::temp_dir& dir, int volume, bool expect_stream) {
    // Each volume gets its own file name, so the output of the 100 and 50 runs are both kept.
    const std::string out = dir.path() + "/out-" + std::to_string(volume) + ".raw";
    // Both variables are set before audio_open_device, so that open picks the disk driver and its
    // file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    g_end_count = 0;
    std::vector<int16_t> samples;
    EXPECT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    bool is_stream = true;
    audio_handle h = audio_stream_from_file(MUSIC, 0, 0, 0x20000);
    if (!h) {
        is_stream = false;
        h = audio_load_module(MUSIC, 0, 0, 5);
    }
    EXPECT_NE(h, 0u) << audio_error_text();
    // No handle means nothing to play, so the caller gets an empty vector.
    if (!h) return samples;
    EXPECT_EQ(is_stream, expect_stream);
    EXPECT_NE(audio_set_end_sync(h, 2, 0, count_end, nullptr), 0u);
    EXPECT_TRUE(audio_set_volume(volume));
    EXPECT_EQ(audio_volume(), volume);
    EXPECT_TRUE(audio_start());
    // Streams and modules each take the same play arguments the other tests use for them.
    EXPECT_TRUE(is_stream ? audio_play_stream(h, false, 4) : audio_play_module(h, 0, -1, true));
    EXPECT_TRUE(wait_for(g_end_count, 1, 3.0));
    // The device is released before the file is read, so the disk driver's output is complete.
    audio_release();
    std::ifstream f(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    // Bytes are copied as host-order int16 pairs, and an odd trailing byte is dropped.
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST_F(AudioDevice, DiskDriverHearsTheStreamAndTheVolume) {
    music(make_mp3(0.4, 440.0, 0.5));
    const std::vector<int16_t> full = play_to_disk(dir, 100, true);
    const std::vector<int16_t> half = play_to_disk(dir, 50, true);
    // The half-volume run gets half the threshold, to match its halved samples.
    const size_t full_at = first_loud_frame(full, 200), half_at = first_loud_frame(half, 100);
    ASSERT_NE(full_at, size_t(-1)) << "no sound came out";
    ASSERT_NE(half_at, size_t(-1)) << "no sound came out at volume 50";
    // 0.25 s is 11025 frames, and each run must have that much after its onset.
    const size_t span = static_cast<size_t>(0.25 * 44100);
    ASSERT_GE(full.size() / 2, full_at + span);
    ASSERT_GE(half.size() / 2, half_at + span);
    // At volume 100 the output is the decoded file itself, sample for sample.
    std::vector<int16_t> decoded;
    int rate = 0;
    std::string reason;
    ASSERT_TRUE(audio_decode_file(MUSIC, 0.0, decoded, rate, reason)) << reason;
    ASSERT_EQ(rate, 44100);
    ASSERT_NE(decoded[0], 0);  // the sine's first sample, to align on
    // Threshold 0 finds the first non-zero sample, which is where the decoded file begins in the
    // output. It is a frame index, hence 2 * start in the interleaved vector.
    const size_t start = first_loud_frame(full, 0);
    ASSERT_GE(full.size(), 2 * start + decoded.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), full.begin() + 2 * start));
    // At volume 50, each sample is half of it.
    const size_t half_start = first_loud_frame(half, 0);
    ASSERT_GE(half.size(), 2 * half_start + decoded.size());
    size_t off_by_more = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        if (std::abs(half[2 * half_start + i] - decoded[i] * 0.5) > 1.0) ++off_by_more;
    EXPECT_EQ(off_by_more, 0u);
    for (int ch = 0; ch < 2; ++ch) {
        // Amplitude 0.5 peaks near 16384, and a sine's RMS is that over √2, about 11585. After
        // LAME's roughly 5% loss that is about 11000, which clears 10000. Starting 500 frames past
        // the onset skips the attack.
        EXPECT_GT(rms(full, ch, full_at + 500, span), 10000.0) << ch;
        // A 2% tolerance is 440 ± 8.8 Hz.
        EXPECT_NEAR(crossing_hz(full, ch, full_at + 500, span, 44100), 440.0, 440.0 * 0.02) << ch;
        EXPECT_NEAR(rms(half, ch, half_at + 500, span) / rms(full, ch, full_at + 500, span), 0.5, 0.02) << ch;
    }
}

TEST_F(AudioDevice, ModuleFallbackPlaysWhenTheFileIsNoMp3) {
    music(make_mod());
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    // Module bytes are no MP3, so the stream load fails with a format error before the module load
    // is tried.
    EXPECT_EQ(audio_stream_from_file(MUSIC, 0, 0, 0x20000), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_FORMAT);
    const audio_handle module = audio_load_module(MUSIC, 0, 0, 5);
    ASSERT_NE(module, 0u) << audio_error_text();
    EXPECT_FALSE(audio_play_stream(module, false, 4));  // a module is no stream
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    // A module play with 3 as its second argument is refused as a parameter error.
    EXPECT_FALSE(audio_play_module(module, 3, -1, true));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
    // The device is released because play_to_disk opens its own device.
    audio_release();

    const std::vector<int16_t> out = play_to_disk(dir, 100, false);
    const size_t at = first_loud_frame(out, 200);
    ASSERT_NE(at, size_t(-1)) << "the module made no sound";
    const size_t span = static_cast<size_t>(0.3 * 44100);
    ASSERT_GE(out.size() / 2, at + span);
    // Only channel 0 is measured: the module's note plays on its first channel, which is hard
    // left.
    EXPECT_GT(rms(out, 0, at, span), 1000.0);
    // MOD_HZ works out to about 259 Hz (7093789.2 / 856 / 32), so 3% allows about ±7.8 Hz.
    EXPECT_NEAR(crossing_hz(out, 0, at + 500, span, 44100), MOD_HZ, MOD_HZ * 0.03);
}

// A module playing from its start, played from near its end instead.
TEST_F(AudioDevice, PlayFromMovesAPlayingModule) {
    music(make_mod());
    // The counter is reset here, so the wait below sees only this module's end.
    g_end_count = 0;
    ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
    const audio_handle module = audio_load_module(MUSIC, 0, 0, 5);
    ASSERT_NE(module, 0u) << audio_error_text();
    ASSERT_NE(audio_set_end_sync(module, 2, 0, count_end, nullptr), 0u);
    ASSERT_TRUE(audio_start());
    ASSERT_TRUE(audio_play_from(module, 0.0)) << audio_error_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // After 50 ms the module is still active, so the move below acts on a module that is already
    // playing.
    EXPECT_TRUE(audio_channel_active(module));
    const auto moved = clock_type::now();
    // MOD_SECONDS - 0.1 is 0.38 s into the 0.48 s song.
    ASSERT_TRUE(audio_play_from(module, MOD_SECONDS - 0.1)) << audio_error_text();
    ASSERT_TRUE(wait_for(g_end_count, 1, 2.0));
    // 0.1 s of song and libopenmpt's 0.1 s fade remain; the whole would take 0.58 s.
    EXPECT_LT(std::chrono::duration<double>(clock_type::now() - moved).count(), 0.45);
    EXPECT_FALSE(audio_play_from(module + 1000, 0.0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_HANDLE);
    // A negative start second is a parameter error.
    EXPECT_FALSE(audio_play_from(module, -1.0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM);
}

// A stream played from a second, fresh and again after it reached its end:
// what comes out is the file decoded from that second on, sample for sample,
// and nothing after it.
TEST_F(AudioDevice, PlayFromIsHeardFromThatSecond) {
    // 441 Hz: neither start below is a whole number of periods into the file.
    music(make_mp3(1.0, 441.0, 0.5));
    // Both passes write to this one file and read it from its start. The checks rely on each open
    // of the disk driver beginning the file anew.
    const std::string out = dir.path() + "/from.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // 0.25 plays a fresh stream from that second. 0.75 first plays the stream to its end, then
    // plays it from there.
    for (const double from : {0.25, 0.75}) {
        g_end_count = 0;
        ASSERT_TRUE(audio_open_device(-1, 44100, 0)) << audio_error_text();
        const audio_handle h = audio_stream_from_file(MUSIC, 0, 0, 0);
        ASSERT_NE(h, 0u) << audio_error_text();
        ASSERT_NE(audio_set_end_sync(h, 2, 0, count_end, nullptr), 0u);
        ASSERT_TRUE(audio_start());
        if (from > 0.5) {  // played to its end first
            ASSERT_TRUE(audio_play_stream(h, false, 0));
            ASSERT_TRUE(wait_for(g_end_count, 1, 3.0));
        }
        // The end count so far is noted, so the wait below is for exactly one more end.
        const int ends = g_end_count.load();
        ASSERT_TRUE(audio_play_from(h, from)) << audio_error_text();
        ASSERT_TRUE(wait_for(g_end_count, ends + 1, 3.0)) << from;
        audio_release();

        std::ifstream f(out, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<int16_t> heard(bytes.size() / 2);
        std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
        std::vector<int16_t> decoded;
        int rate = 0;
        std::string reason;
        ASSERT_TRUE(audio_decode_file(MUSIC, from, decoded, rate, reason)) << reason;
        // More than 8820 samples is more than 0.1 s of stereo at 44100 Hz.
        ASSERT_GT(decoded.size(), 2u * 4410u);
        ASSERT_NE(decoded[0], 0) << "the decode to align on starts silent";
        // The last play's sound: after the first run's, when there was one.
        size_t at = 0;
        if (from > 0.5) {
            std::vector<int16_t> whole;
            ASSERT_TRUE(audio_decode_file(MUSIC, 0.0, whole, rate, reason)) << reason;
            // This skips the first run: its onset in samples plus the whole file's decoded length.
            // What follows is the second play's sound, after any silence between the two.
            at = 2 * first_loud_frame(heard, 0) + whole.size();
        }
        // std::min keeps the iterator inside heard if the first run came out short, so the size
        // check below fails cleanly.
        const std::vector<int16_t> rest(heard.begin() + std::min(at, heard.size()), heard.end());
        const size_t start = 2 * first_loud_frame(rest, 0);
        ASSERT_GE(rest.size(), start + decoded.size()) << from;
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), rest.begin() + start)) << from;
        // Every sample after the decoded part must be exactly zero, so nothing plays past the
        // file's end.
        EXPECT_TRUE(std::all_of(rest.begin() + start + decoded.size(), rest.end(), [](int16_t v) { return v == 0; }))
            << from << ": sound after the file's end";
    }
}

}  // namespace
