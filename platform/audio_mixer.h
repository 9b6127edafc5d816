// Local to the audio back ends that mix themselves (audio_sdl.cpp,
// audio_win32.cpp): the device-independent half of platform/audio.h lives in
// audio_mixer.cpp (channels, handles, end syncs, seek, pause, position, the
// volume glide, audio_decode_file); a device side opens the output, pulls
// mixed frames with mixer_render and implements the calls that touch the
// device (audio_open_device, audio_start, audio_release, audio_device_id,
// audio_device_removed) plus the lock below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
namespace audio_detail {

// Implemented by the device side: excludes the thread that pulls frames while
// the mixer's state changes. Called only while the mixer is open.
void device_lock();
void device_unlock();
// Called after a channel has started to play (unlocked): a device side whose
// output trails the call by a latency it knows waits that long here, so the
// caller's next step (the show starts its picture clock) is when the first
// sample is heard.
void device_channel_started();

// The mixer's state for an open device at `rate`, mixing at most chunk_frames
// frames at a time (the volume glides over one chunk); volume 100, nothing
// playing. False (with the error set) when out of memory.
bool mixer_open(int rate, size_t chunk_frames);
bool mixer_is_open();
// Output has started: from now on a volume change glides instead of jumping.
void mixer_started();
// Releases every channel and the buffers; the device must no longer pull.
void mixer_close();
// Mixes `frames` frames of every playing channel into out (interleaved
// stereo), in chunks; runs end syncs. Called with the device lock held.
void mixer_render(int16_t* out, size_t frames);
// True while some channel plays. Called with the device lock held.
bool mixer_playing();

// The error the most recent call left (audio_error_code / audio_error_text).
bool succeed();
bool fail(int code, std::string text);

}  // namespace audio_detail
}  // namespace platform
