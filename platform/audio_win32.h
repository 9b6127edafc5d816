// Windows only, beside platform/audio.h: what the Win32 window back end and
// the back end's own test ask of the audio back end (audio_win32.cpp).
#pragma once
#include <cstdint>

namespace platform {

// The id (audio_device_id) of the open device once the device thread has
// found it gone (unplugged, or the sound service stopped), 0 otherwise; each
// removal is taken once. The window back end polls this and sends the shell
// MSG_SOUND_REMOVED with that id, as SDL's event does on Linux.
uint32_t audio_take_removed_device();

// How far the first sample of a channel that starts now trails the moment,
// as the device reports it: the silence queued while nothing plays plus the
// system's stream latency; 0 when no device is open.
double audio_device_latency_seconds();

}  // namespace platform
