// Audio made by the tests: MP3s encoded with LAME, a tiny ProTracker module,
// random bytes, and the measurements the audio tests make on decoded sound.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace audio_fixtures {

// A sine of `hz` at `amplitude` (0..1 of full scale) for `seconds`, encoded at
// 128 kbit/s CBR with the LAME tag (so decoders trim the encoder delay). At
// that rate LAME's quantisation leaves a pure tone about 5% quieter.
std::string make_mp3(double seconds, double hz, double amplitude, int rate = 44100, int channels = 2);

// A 4-channel ProTracker "M.K." module: one 32-byte looped sine sample played
// on channel 1 (hard left) at period 428 (about 259 Hz), speed 3, ended by a
// pattern break after 8 rows: 0.48 s of sound.
std::string make_mod();
constexpr double MOD_HZ = 7093789.2 / (2 * 428) / 32;
constexpr double MOD_SECONDS = 0.48;

std::string random_bytes(size_t size, uint32_t seed);

// Measurements on interleaved stereo int16; channel 0 left, 1 right.
double rms(const std::vector<int16_t>& s, int channel, size_t first_frame, size_t frames);
// Frequency from rising zero crossings over the frames given.
double crossing_hz(const std::vector<int16_t>& s, int channel, size_t first_frame, size_t frames, int rate);
// The first frame whose sample on either channel exceeds threshold in magnitude; npos if none.
size_t first_loud_frame(const std::vector<int16_t>& s, int threshold);

}  // namespace audio_fixtures
