// The Windows audio back end (WASAPI, Media Foundation) with a real device:
// the calls' error codes around opening, the data pack's music played to its
// end at real-time pace, and module music refused with its message. Needs a
// sound device (under Wine, a running PulseAudio); without one each test
// checks that opening fails as a driver error and stops there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/audio_win32.h"
#include "platform/data_files.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;
using clock_type = std::chrono::steady_clock;

const char* const MUSIC = "./DATA/music.mp3";

std::atomic<int> g_ends{0};
void count_end(audio_handle, audio_handle, uint32_t, void*) { g_ends.fetch_add(1); }

class AudioWin32 : public ::testing::Test {
protected:
    void SetUp() override { audio_release(); }
    void TearDown() override { audio_release(); }
    // False (the test skipped) when there is no sound device here.
    bool open_device() {
        if (audio_open_device(-1, 44100, 0)) return true;
        EXPECT_EQ(audio_error_code(), AUDIO_ERROR_DRIVER);
        EXPECT_STRNE(audio_error_text(), "");
        return false;
    }
};

TEST_F(AudioWin32, OpenChecksItsArgumentsAndRefusesASecondOpen) {
    struct bad_open {
        int device, frequency;
        uint32_t flags;
    };
    for (const bad_open& b : {bad_open{-1, 44100, 1}, bad_open{-1, 100, 0}, bad_open{0, 44100, 0},
                              bad_open{-5, 44100, 0}, bad_open{1000, 44100, 0}}) {
        EXPECT_FALSE(audio_open_device(b.device, b.frequency, b.flags)) << b.device << " " << b.frequency;
        EXPECT_EQ(audio_error_code(), AUDIO_ERROR_PARAM) << b.device << ": " << audio_error_text();
    }
    EXPECT_EQ(audio_device_id(), 0u);
    if (!open_device()) GTEST_SKIP() << audio_error_text();
    EXPECT_NE(audio_device_id(), 0u);
    EXPECT_GT(audio_device_latency_seconds(), 0.0);
    EXPECT_LT(audio_device_latency_seconds(), 0.5);
    EXPECT_FALSE(audio_open_device(-1, 44100, 0));
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_ALREADY);
    EXPECT_EQ(audio_take_removed_device(), 0u);  // nothing was removed
    audio_release();
    EXPECT_EQ(audio_device_id(), 0u);
    EXPECT_TRUE(open_device()) << audio_error_text();  // again after release
}

TEST_F(AudioWin32, TheMusicPlaysToItsEndAtRealTimePace) {
    set_data_dir(SHOW_BINARY_DIR "/data");
    if (!open_device()) GTEST_SKIP() << audio_error_text();
    const audio_handle music = audio_stream_from_file(MUSIC, 0, 0, 0);
    if (!music && audio_error_code() == AUDIO_ERROR_FILE_OPEN) GTEST_SKIP() << "no data pack: " << audio_error_text();
    ASSERT_NE(music, 0u) << audio_error_text();
    // A seek past the end leaves the stream at its end: its position is the song's length.
    ASSERT_TRUE(audio_seek_seconds(music, 1e6));
    const double length = audio_position_seconds(music);
    ASSERT_GT(length, 1.0);
    ASSERT_TRUE(audio_seek_seconds(music, length - 0.5));
    g_ends = 0;
    ASSERT_NE(audio_set_end_sync(music, 2, 0, count_end, nullptr), 0u) << audio_error_text();
    ASSERT_TRUE(audio_start()) << audio_error_text();
    const auto started = clock_type::now();
    ASSERT_TRUE(audio_play_stream(music, false, 0)) << audio_error_text();
    while (g_ends.load() == 0 && clock_type::now() - started < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double took = std::chrono::duration<double>(clock_type::now() - started).count();
    ASSERT_EQ(g_ends.load(), 1) << "the end sync never ran";
    // Half a second of music, mixed at the device's pace (less the up to 200 ms it queues ahead).
    EXPECT_GT(took, 0.25);
    EXPECT_LT(took, 2.0);
    EXPECT_NEAR(audio_position_seconds(music), length, 0.001);
    EXPECT_FALSE(audio_channel_active(music));
}

TEST_F(AudioWin32, ModuleMusicIsRefusedWithAMessage) {
    test_support::temp_dir dir;
    dir.write("data/music.mp3", std::string(5000, 'Z'));
    set_data_dir(dir.path() + "/data");
    if (!open_device()) GTEST_SKIP() << audio_error_text();
    EXPECT_EQ(audio_stream_from_file(MUSIC, 0, 0, 0), 0u);
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_FORMAT);
    testing::internal::CaptureStdout();
    EXPECT_EQ(audio_load_module(MUSIC, 0, 0, 0), 0u);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(audio_error_code(), AUDIO_ERROR_FILE_FORMAT);
    EXPECT_EQ(printed, "Module music is not played on Windows: ./DATA/music.mp3\n");
}

}  // namespace
