// The capture's sound on its way to ffmpeg: 16-bit stereo PCM in a WAV file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved stereo samples at rate as a WAV file; false when the
// file cannot be written.
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate);
