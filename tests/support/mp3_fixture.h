// MP3 files made by the tests themselves (LAME), for the audio layer and the shell.
#pragma once
#include <string>

namespace test_support {

// A stereo 44.1 kHz tone of the given length, frequency and peak (0..1), as MP3 bytes.
std::string make_tone_mp3(double seconds, double frequency, double peak);

}  // namespace test_support
