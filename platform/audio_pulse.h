// Local to the desktop audio back end (audio_sdl.cpp): the PulseAudio device
// side (audio_pulse.cpp), used in place of SDL's when a PulseAudio server
// answers, because it can say when its samples are heard and SDL cannot.
#pragma once
#include <cstdint>
#include <string>

namespace platform {
namespace audio_pulse {

// A playback stream on the default server at `rate`, the mixer open behind
// it; false with the reason (nothing left open) when no server answers.
bool open(int rate, std::string& why);
bool is_open();
// The thread that feeds the stream runs from here on.
bool start();
// Excludes the feeding thread while the mixer's state changes.
void lock();
void unlock();
// What the stream holds unplayed is dropped before the next write (a pause).
void drop_queued();
// The id audio_device_id reports (apart from SDL's ids).
uint32_t id();
// Stops feeding, closes the stream and the mixer.
void release();

}  // namespace audio_pulse
}  // namespace platform
