// Local to the audio back ends that mix themselves (audio_sdl.cpp,
// audio_pulse.cpp, audio_win32.cpp): the device-independent half of
// platform/audio.h lives in audio_mixer.cpp (channels, handles, end syncs,
// seek, pause, position, the volume glide, the heard clock,
// audio_decode_file); a device side opens the output, pulls mixed frames with
// mixer_render and implements the calls that touch the device
// (audio_open_device, audio_start, audio_release, audio_device_id,
// audio_device_removed) plus the lock below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio_clock.h"

namespace platform {
namespace audio_detail {

// Implemented by the device side: excludes the thread that pulls frames while
// the mixer's state changes. Called only while the mixer is open.
void device_lock();
void device_unlock();

// Implemented by the device side: nothing plays any more after a pause, so
// what the device has queued and not yet played may go (the music stops
// now, not a buffer later). Called without the device lock.
void device_drop_queued();

// The heard clock (audio_heard_seconds): a device side that can say where its
// output is says so when it opens (reports), then reports from its thread as
// it feeds the device, in frames counted as mixer_render hands them out since
// mixer_open. A device side that cannot leaves the caller its own clock.
void device_reports(bool reports);
void device_report(const audio_clock::report& r);
// Wall-clock seconds on the clock the shell's counter keeps.
double wall_seconds();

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
