// The audio layer's decoders without a device: MP3 through libmpg123 (behind
// the frame-chain probe), modules through libopenmpt, audio_decode_file, and
// the refusal of bytes that are neither.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "audio_fixtures.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/data_files.h"
#include "support/temp_dir.h"

namespace {

using namespace audio_fixtures;
using platform::audio_detail::mp3_probe_result;
using platform::audio_detail::open_failure;

// A data folder holding the given bytes as music.mp3, set as the show's data folder.
struct music_folder {
    test_support::temp_dir dir;
    explicit music_folder(const std::string& bytes) {
        dir.write("data/music.mp3", bytes);
        platform::set_data_dir(dir.path() + "/data");
    }
};

struct decoded {
    bool ok = false;
    std::vector<int16_t> samples;
    int rate = 0;
    std::string reason;
    size_t frames() const { return samples.size() / 2; }
};

decoded decode(double start = 0.0) {
    decoded d;
    d.ok = platform::audio_decode_file("./DATA/music.mp3", start, d.samples, d.rate, d.reason);
    return d;
}

TEST(AudioDecode, Mp3SineComesBackAtItsFrequencyLevelAndLength) {
    music_folder data(make_mp3(0.4, 440.0, 0.5));
    decoded d = decode();
    ASSERT_TRUE(d.ok) << d.reason;
    EXPECT_EQ(d.rate, 44100);
    // The LAME tag lets mpg123 trim encoder delay and padding: the length is the input's.
    EXPECT_NEAR(static_cast<double>(d.frames()), 0.4 * 44100, 0.4 * 44100 * 0.01);
    const size_t mid = d.frames() / 4, span = d.frames() / 2;
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(crossing_hz(d.samples, ch, mid, span, d.rate), 440.0, 440.0 * 0.02) << "channel " << ch;
        const double level = 0.5 * 32767 / std::sqrt(2.0);
        EXPECT_NEAR(rms(d.samples, ch, mid, span), 0.95 * level, 0.05 * level) << ch;  // see make_mp3
    }
}

TEST(AudioDecode, StartSecondsSkipsThatMuch) {
    music_folder data(make_mp3(0.4, 440.0, 0.5));
    decoded whole = decode(), tail = decode(0.25);
    ASSERT_TRUE(whole.ok && tail.ok) << whole.reason << tail.reason;
    EXPECT_NEAR(static_cast<double>(whole.frames() - tail.frames()), 0.25 * 44100, 2.0);
    decoded past = decode(5.0);
    ASSERT_TRUE(past.ok) << past.reason;
    EXPECT_TRUE(past.samples.empty());
    EXPECT_FALSE(decode(-1.0).ok);
}

TEST(AudioDecode, MonoMp3AtAnotherRateDecodesAsStereoAtItsOwnRate) {
    music_folder data(make_mp3(0.3, 1000.0, 0.4, 48000, 1));
    decoded d = decode();
    ASSERT_TRUE(d.ok) << d.reason;
    EXPECT_EQ(d.rate, 48000);
    EXPECT_NEAR(static_cast<double>(d.frames()), 0.3 * 48000, 0.3 * 48000 * 0.01);
    EXPECT_NEAR(crossing_hz(d.samples, 0, d.frames() / 4, d.frames() / 2, d.rate), 1000.0, 20.0);
    EXPECT_NEAR(rms(d.samples, 1, d.frames() / 4, d.frames() / 2), rms(d.samples, 0, d.frames() / 4, d.frames() / 2), 1.0);
}

TEST(AudioDecode, StreamDecoderResamplesToTheDeviceRate) {
    open_failure why;
    auto source = platform::audio_detail::open_mp3(make_mp3(0.3, 1000.0, 0.4, 48000, 2), 44100, why);
    ASSERT_TRUE(source) << why.reason;
    EXPECT_EQ(source->rate(), 44100);
    EXPECT_NEAR(static_cast<double>(source->length_frames()), 0.3 * 44100, 0.3 * 44100 * 0.02);
    std::vector<int16_t> s(2 * 20000);
    const size_t got = source->render(s.data(), 20000);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(source->length_frames()), 2.0);
    EXPECT_EQ(source->render(s.data(), 100), 0u);  // stays at its end
    s.resize(2 * got);
    EXPECT_NEAR(crossing_hz(s, 0, got / 4, got / 2, 44100), 1000.0, 20.0);
}

TEST(AudioDecode, ModuleDecodesWhenTheFileIsNoMp3) {
    music_folder data(make_mod());
    decoded d = decode();
    ASSERT_TRUE(d.ok) << d.reason;
    EXPECT_EQ(d.rate, 44100);
    // The song, then the short fade libopenmpt renders after its end.
    EXPECT_GE(static_cast<double>(d.frames()), MOD_SECONDS * 44100 - 0.01 * 44100);
    EXPECT_LE(static_cast<double>(d.frames()), MOD_SECONDS * 44100 + 0.15 * 44100);
    const size_t mid = d.frames() / 4, span = d.frames() / 2;
    EXPECT_GT(rms(d.samples, 0, mid, span), 1000.0);  // channel 1 of a MOD is hard left
    EXPECT_NEAR(crossing_hz(d.samples, 0, mid, span, d.rate), MOD_HZ, MOD_HZ * 0.03);
}

TEST(AudioDecode, ModuleStartSecondsKeepsTheNoteThatIsSounding) {
    music_folder data(make_mod());
    decoded d = decode(0.2);  // the only note began at 0 s
    ASSERT_TRUE(d.ok) << d.reason;
    ASSERT_GT(d.frames(), 2205u);
    EXPECT_GT(rms(d.samples, 0, 0, 2205), 1000.0);
}

TEST(AudioDecode, MissingFileFailsWithAReason) {
    test_support::temp_dir dir;
    platform::set_data_dir(dir.path());
    decoded d = decode();
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.reason.find("cannot open"), std::string::npos) << d.reason;
}

// Bytes that must be neither MP3 nor module, each refused by both decoders.
std::vector<std::pair<std::string, std::string>> non_audio() {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"one byte", "\xff"},
        {"text", "This is no music at all, just a line of text.\n"},
        {"zeros", std::string(20000, '\0')},
        {"0xFF", std::string(20000, '\xff')},
        {"ID3 tag running past the end", std::string("ID3\x04\x00\x00\x00\x00\x7f\x7f", 10) + std::string(100, 'x')},
    };
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const size_t size = seed % 4 == 0 ? 300 : seed % 4 == 1 ? 4096 : seed % 4 == 2 ? 30000 : 200000;
        cases.push_back({"random " + std::to_string(seed), random_bytes(size, seed)});
    }
    // A real MP3 whose second half was overwritten: the frame chain breaks.
    std::string mp3 = make_mp3(0.4, 440.0, 0.5);
    std::string tail = random_bytes(mp3.size() / 2, 99);
    cases.push_back({"mp3 with a random tail", mp3.substr(0, mp3.size() - tail.size()) + tail});
    // A valid MP3 header and then nothing but noise.
    cases.push_back({"lone header", mp3.substr(0, 4) + random_bytes(5000, 7)});
    return cases;
}

TEST(AudioDecode, NonAudioBytesFailBothDecoders) {
    for (const auto& [label, bytes] : non_audio()) {
        open_failure mp3_why, module_why;
        EXPECT_FALSE(platform::audio_detail::open_mp3(bytes, 44100, mp3_why)) << label;
        EXPECT_EQ(mp3_why.code, platform::AUDIO_ERROR_FILE_FORMAT) << label << ": " << mp3_why.reason;
        EXPECT_FALSE(platform::audio_detail::open_module(bytes, 44100, module_why)) << label;
        EXPECT_EQ(module_why.code, platform::AUDIO_ERROR_FILE_FORMAT) << label << ": " << module_why.reason;
    }
}

TEST(AudioDecode, ProbeFindsTheFrameChainOfARealMp3) {
    const std::string mp3 = make_mp3(0.4, 440.0, 0.5);
    mp3_probe_result r;
    std::string reason;
    ASSERT_TRUE(platform::audio_detail::probe_mp3(reinterpret_cast<const uint8_t*>(mp3.data()), mp3.size(), r, reason))
        << reason;
    EXPECT_EQ(r.rate, 44100);
    EXPECT_EQ(r.layer, 3);
    EXPECT_EQ(r.first_frame, 0u);
    EXPECT_EQ(r.covered, mp3.size());
    EXPECT_TRUE(r.info_frame);
    EXPECT_TRUE(r.info_agrees);
    EXPECT_GE(r.frames, 16u);  // 0.4 s is 16 frames of 1152, plus the tag frame

    // An ID3v2 tag in front and an ID3v1 tag behind are stepped over; a cut last frame is fine.
    std::string tagged = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0') +
                         mp3.substr(0, mp3.size() - 100) + "TAG" + std::string(125, ' ');
    ASSERT_TRUE(platform::audio_detail::probe_mp3(reinterpret_cast<const uint8_t*>(tagged.data()), tagged.size(), r,
                                                  reason))
        << reason;
    EXPECT_EQ(r.first_frame, 30u);
    EXPECT_EQ(r.covered, mp3.size() - 100);
}

TEST(AudioDecode, ProbeReadsTheEncodersDelayAndPaddingFromTheLameTag) {
    // The tag's numbers must give exactly the samples LAME was fed (what
    // mpg123 keeps after its gapless trim), at both frame sizes.
    struct input {
        double seconds;
        int rate, channels;
    };
    for (const input& in : {input{0.4, 44100, 2}, input{0.3, 22050, 1}}) {
        const std::string mp3 = make_mp3(in.seconds, 440.0, 0.5, in.rate, in.channels);
        mp3_probe_result r;
        std::string reason;
        ASSERT_TRUE(platform::audio_detail::probe_mp3(reinterpret_cast<const uint8_t*>(mp3.data()), mp3.size(), r,
                                                      reason))
            << reason;
        EXPECT_TRUE(r.lame_tag);
        EXPECT_EQ(r.frame_samples, in.rate < 32000 ? 576 : 1152);
        EXPECT_EQ(r.encoder_delay, 576) << in.rate;  // LAME's own delay
        const int64_t real = static_cast<int64_t>(r.frames - 1) * r.frame_samples - r.encoder_delay - r.encoder_padding;
        EXPECT_EQ(real, static_cast<int64_t>(in.seconds * in.rate + 0.5)) << in.rate;
        open_failure why;
        auto source = platform::audio_detail::open_mp3(mp3, 0, why);
        ASSERT_TRUE(source) << why.reason;
        EXPECT_EQ(static_cast<int64_t>(source->length_frames()), real);
    }
}

TEST(AudioDecode, RealSamplesAreFoundInWhatEachKindOfDecoderGives) {
    // 17 frames of 1152 with the tag frame first: 16 of audio, 18432 samples coded.
    mp3_probe_result tagged;
    tagged.frames = 17;
    tagged.frame_samples = 1152;
    tagged.info_frame = tagged.info_agrees = tagged.lame_tag = true;
    tagged.encoder_delay = 576;
    tagged.encoder_padding = 1000;
    const uint64_t real = 18432 - 576 - 1000;
    mp3_probe_result untagged = tagged;
    untagged.lame_tag = false;
    mp3_probe_result wrong_count = tagged;
    wrong_count.info_agrees = false;
    struct trim_case {
        const char* what;
        const mp3_probe_result* probe;
        uint64_t decoded, lead, length;
    };
    const trim_case cases[] = {
        {"trimmed by the decoder", &tagged, real, 0, real},
        {"frames after the tag, decoder and encoder delay in front", &tagged, 18432, 576 + 529, real},
        {"the tag frame as silence too, extra at the end", &tagged, 18432 + 1152 + 300, 1152 + 576 + 529, real},
        {"a decoder a few samples short", &tagged, 18432 - 40, 576 + 529, real},
        {"output cut short", &tagged, 2000, 0, 2000},
        {"no LAME tag: kept whole", &untagged, 19584, 0, 19584},
        {"a tag that miscounts the frames: kept whole", &wrong_count, 18432, 0, 18432},
        {"nothing decoded", &tagged, 0, 0, 0},
    };
    for (const trim_case& c : cases) {
        const platform::audio_detail::mp3_trim t = platform::audio_detail::locate_mp3_samples(*c.probe, c.decoded);
        EXPECT_EQ(t.lead, c.lead) << c.what;
        EXPECT_EQ(t.length, c.length) << c.what;
        EXPECT_LE(t.lead + t.length, c.decoded) << c.what;
    }
}

TEST(AudioDecode, AWrongFrameCountInTheInfoTagIsNotTrusted) {
    // A flipped bit in the LAME tag's frame count claims a billion frames;
    // mpg123 would plan its resampling for all of them.
    std::string mp3 = make_mp3(0.3, 300.0, 0.5, 22050, 1);
    const size_t info = mp3.find("Info");
    ASSERT_NE(info, std::string::npos);
    mp3[info + 8] = static_cast<char>(mp3[info + 8] | 0x40);
    mp3_probe_result r;
    std::string reason;
    ASSERT_TRUE(platform::audio_detail::probe_mp3(reinterpret_cast<const uint8_t*>(mp3.data()), mp3.size(), r, reason));
    EXPECT_TRUE(r.info_frame);
    EXPECT_FALSE(r.info_agrees);
    const auto started = std::chrono::steady_clock::now();
    open_failure why;
    auto source = platform::audio_detail::open_mp3(mp3, 44100, why);
    ASSERT_TRUE(source) << why.reason;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
    // Without the tag, the encoder's delay and padding stay in: a little longer.
    EXPECT_NEAR(static_cast<double>(source->length_frames()) / 44100, 0.3, 0.15);
}

}  // namespace
