// The audio side of the platform: the short list of calls the shell makes to
// play the show's music. An MP3 stream (libmpg123) or, when the file is no
// MP3, a module (libopenmpt), mixed to the default output through SDL2 audio.
//
// Calls report failure by their result (0 / false) and leave a code for
// audio_error_code(); the codes are listed below. Names are show data names
// ("./DATA/music.mp3") and are resolved through platform/data_files.h.
//
// Everything here is called from the shell's thread; the output callback runs
// on SDL's audio thread and shares only what is guarded inside the backend.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The interface version this layer offers; the shell requires 0x80000.
constexpr uint32_t AUDIO_VERSION = 0x80000;

enum audio_error : int {
    AUDIO_OK = 0,
    AUDIO_ERROR_MEMORY = 1,       // out of memory
    AUDIO_ERROR_FILE_OPEN = 2,    // the file cannot be found or opened
    AUDIO_ERROR_DRIVER = 3,       // no output driver / device could be opened
    AUDIO_ERROR_HANDLE = 5,       // the handle names no stream or module
    AUDIO_ERROR_NOT_INIT = 8,     // the device has not been opened
    AUDIO_ERROR_START = 9,        // output could not be started
    AUDIO_ERROR_ALREADY = 14,     // the device is already open
    AUDIO_ERROR_PARAM = 20,       // an argument is out of range
    AUDIO_ERROR_FILE_FORMAT = 41, // the file is not of the format asked for
    AUDIO_ERROR_UNKNOWN = -1,
};

using audio_handle = uint32_t;  // 0 is never a valid handle
using audio_sync_proc = void (*)(audio_handle sync, audio_handle channel, uint32_t data, void* user);

uint32_t audio_version();
int audio_error_code();

// device -1 is the default output; frequency in Hz; flags are kept for the
// caller's interface and must be 0.
bool audio_open_device(int device, int frequency, uint32_t flags);

// An MP3 stream from a data file; offset/length 0 mean the whole file; flags are ignored.
audio_handle audio_stream_from_file(const char* name, uint64_t offset, uint64_t length, uint32_t flags);
// A module (any format libopenmpt reads) from a data file; flags are ignored.
audio_handle audio_load_module(const char* name, uint64_t offset, uint64_t length, uint32_t flags);

// Registers proc to run when playback of channel reaches its end (type 2);
// returns a sync handle, 0 on failure. proc runs on the audio thread.
audio_handle audio_set_end_sync(audio_handle channel, uint32_t type, uint64_t param, audio_sync_proc proc, void* user);

bool audio_start();
bool audio_play_stream(audio_handle stream, bool restart, uint32_t flags);
bool audio_play_module(audio_handle module, uint32_t position, int flags, bool reset);
// Moves playback of a stream or module to the given second (for --start).
bool audio_seek_seconds(audio_handle channel, double seconds);
// Output volume 0 (silent) ... 100 (full), applied to the mixed output.
bool audio_set_volume(int volume);
int audio_volume();
// Closes the device and releases every stream and module.
void audio_release();

// Offline decoding of a data file to interleaved stereo 16-bit samples at the
// file's own rate (44100 for the show), from start_seconds on: MP3 first, then
// module. Used by the capture tool and tests. False with a reason on failure.
bool audio_decode_file(const char* name, double start_seconds, std::vector<int16_t>& samples, int& rate,
                       std::string& reason);

}  // namespace platform
