// Encodes test tones with LAME.
#include "support/mp3_fixture.h"

#include <lame/lame.h>

#include <cmath>
#include <vector>

namespace test_support {

// Builds a sine tone of the given length, frequency and peak (a fraction of full 16-bit scale),
// identical on both channels at 44100 Hz, and returns it encoded by LAME as 128 kbps MP3 bytes.
// The output buffer is LAME's worst-case size plus spare room, so 2.0 s gives 88200 samples and
// 133834 bytes. A failed encode or flush adds no bytes.
std::string make_tone_mp3(double seconds, double frequency, double peak) {
    const int rate = 44100;
    const int n = static_cast<int>(seconds * rate);
    std::vector<short> left(n), right(n);
    for (int i = 0; i < n; ++i) {
        const double v = peak * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate);
        left[i] = right[i] = static_cast<short>(std::lround(v));
    }
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 7);
    lame_init_params(lame);
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * n + 7200) + 16384);
    int used = lame_encode_buffer(lame, left.data(), right.data(), n, out.data(), static_cast<int>(out.size()));
    if (used < 0) used = 0;
    int tail = lame_encode_flush(lame, out.data() + used, static_cast<int>(out.size()) - used);
    if (tail > 0) used += tail;
    lame_close(lame);
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(used));
}

}  // namespace test_support
