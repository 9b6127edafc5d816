// Writing the finished piece: MP3 through LAME and plain WAV for listening.
#pragma once
#include <string>

#include "tools/generators/music/dsp.h"

namespace music {

// 16-bit samples of a float channel, rounded, clamped at full scale.
int16_t to_pcm16(float sample);

// 192 kbit/s constant-rate MP3 with a LAME info frame, so decoders trim the
// encoder delay and the music starts exactly at time 0. False with a reason.
bool write_mp3(const stereo_buffer& audio, const std::string& path, std::string& reason);

bool write_wav(const stereo_buffer& audio, const std::string& path, std::string& reason);

}  // namespace music
