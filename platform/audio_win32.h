// Windows only, beside platform/audio.h: what the Win32 window back end and
// the measuring tools ask of the audio back end (audio_win32.cpp).
#pragma once
#include <cstdint>

namespace platform {

// Posted to each top-level window of the thread that opened the device when
// the device thread finds the device gone (unplugged, or the sound service
// stopped), once: wParam is its id (audio_device_id). The window back end
// turns it into MSG_SOUND_REMOVED with that id, as SDL's event is on Linux.
constexpr unsigned AUDIO_DEVICE_REMOVED_MESSAGE = 0x8000 + 0x51;  // WM_APP + 0x51

// How far the first sample of a channel that starts now trails the moment,
// as the device reports it: the silence queued while nothing plays plus the
// system's stream latency; 0 when no device is open.
double audio_device_latency_seconds();

}  // namespace platform
