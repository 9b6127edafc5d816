// Audio made by the tests: LAME-encoded MP3s, a tiny module, measurements.
#include "audio_fixtures.h"

#include <lame/lame.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace audio_fixtures {

std::string make_mp3(double seconds, double hz, double amplitude, int rate, int channels) {
    // The frame count is truncated: 0.3 s at 44100 Hz gives 13230 frames.
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<short> pcm(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        // Every channel gets the same rounded value. Amplitude 0.5 peaks near 16384.
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) pcm[i * channels + c] = static_cast<short>(std::lrint(v));
    }
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_scale(gf, 1.0f);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_init_params failed");
    }
    // The buffer allows 1.25 bytes per frame plus 7200, with 16384 more for the flush. For 13230
    // frames that is 16537 + 7200 + 16384 = 40121 bytes.
    std::vector<unsigned char> out(frames * 5 / 4 + 7200 + 16384);
    // Stereo is passed interleaved. Mono goes through lame_encode_buffer with no right channel.
    int n = channels == 2 ? lame_encode_buffer_interleaved(gf, pcm.data(), static_cast<int>(frames), out.data(),
                                                           static_cast<int>(out.size()))
                          : lame_encode_buffer(gf, pcm.data(), nullptr, static_cast<int>(frames), out.data(),
                                               static_cast<int>(out.size()));
    if (n < 0) throw std::runtime_error("lame_encode_buffer failed");
    // The flush appends its frames after the n bytes already written.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) throw std::runtime_error("lame_encode_flush failed");
    std::string bytes(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n + m));
    // The first frame written is a placeholder for the LAME tag; fill it in.
    unsigned char tag[4096];
    const size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
    // The tag replaces only the leading bytes, and only when it fits in what was encoded.
    if (t > 0 && t <= bytes.size()) std::memcpy(&bytes[0], tag, t);
    // gf is closed last, because reading the tag frame still needs it.
    lame_close(gf);
    return bytes;
}

std::string make_mod() {
    // 1084 bytes is a 20-byte title, 31 sample headers of 30 bytes each (ending at 950), the order
    // count and the byte after it at 950 and 951, a 128-entry order table, and the signature at
    // 1080.
    std::string m(1084, '\0');
    // Values are stored big-endian, high byte first.
    auto put16 = [&](size_t at, unsigned v) {
        m[at] = static_cast<char>(v >> 8);
        m[at + 1] = static_cast<char>(v & 0xFF);
    };
    std::memcpy(&m[0], "audio test", 10);
    for (int s = 0; s < 31; ++s) put16(20 + 30 * s + 28, 1);  // no loop
    const size_t sample = 20;                                 // header of sample 1
    std::memcpy(&m[sample], "sine", 4);
    put16(sample + 22, 16);  // length in words: 32 bytes
    m[sample + 24] = 0;      // finetune
    m[sample + 25] = 64;     // volume
    put16(sample + 26, 0);   // loop start
    put16(sample + 28, 16);  // loop length: the whole sample
    m[950] = 1;              // one order
    m[951] = 127;
    std::memcpy(&m[1080], "M.K.", 4);
    // One pattern is 64 rows of 4 channels, 4 bytes per cell: 1024 bytes.
    std::string pattern(64 * 4 * 4, '\0');
    auto cell = [&](int row, int ch, int smp, int period, int effect, int param) {
        char* c = &pattern[static_cast<size_t>((row * 4 + ch) * 4)];
        // The sample number's high nibble shares byte 0 with the top 4 bits of the period. Its low
        // nibble shares byte 2 with the effect.
        c[0] = static_cast<char>((smp & 0xF0) | ((period >> 8) & 0x0F));
        c[1] = static_cast<char>(period & 0xFF);
        c[2] = static_cast<char>(((smp & 0x0F) << 4) | effect);
        c[3] = static_cast<char>(param);
    };
    cell(0, 0, 1, 428, 0xF, 3);  // note, speed 3
    cell(7, 0, 0, 0, 0xD, 0);    // pattern break: the song ends after row 7
    m += pattern;
    // The sample data is 32 signed 8-bit values, one sine cycle peaking at 100.
    for (int i = 0; i < 32; ++i) m += static_cast<char>(std::lrint(100.0 * std::sin(2.0 * M_PI * i / 32.0)));
    return m;
}

std::string random_bytes(size_t size, uint32_t seed) {
    // A fixed seed gives the same bytes on every run.
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

double rms(const std::vector<int16_t>& s, int channel, size_t first_frame, size_t frames) {
    double sum = 0.0;
    size_t n = 0;
    // The loop stops at the requested span or at the last whole frame, whichever comes first. n
    // counts the frames actually summed, and 0 frames gives 0.
    for (size_t f = first_frame; f < first_frame + frames && 2 * f + 1 < s.size(); ++f, ++n) {
        const double v = s[2 * f + channel];
        sum += v * v;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

double crossing_hz(const std::vector<int16_t>& s, int channel, size_t first_frame, size_t frames, int rate) {
    size_t first = 0, last = 0, count = 0;
    for (size_t f = first_frame + 1; f < first_frame + frames && 2 * f + 1 < s.size(); ++f) {
        // Only rising crossings count, from below zero to zero or above, so each full cycle counts
        // once.
        if (s[2 * (f - 1) + channel] < 0 && s[2 * f + channel] >= 0) {
            if (count == 0) first = f;
            last = f;
            ++count;
        }
    }
    if (count < 2) return 0.0;
    // This is (count - 1) cycles over the frames between the first and last crossing. For example,
    // crossings at frames 0, 100 and 200 give 2 * 44100 / 200 = 441 Hz.
    return static_cast<double>(count - 1) * rate / static_cast<double>(last - first);
}

size_t first_loud_frame(const std::vector<int16_t>& s, int threshold) {
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(static_cast<int>(s[i])) > threshold) return i / 2;
    return static_cast<size_t>(-1);
}

}  // namespace audio_fixtures
