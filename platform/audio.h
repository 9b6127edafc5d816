// The audio side of the platform: the short list of calls the shell makes to
// play the show's music. Back ends: on the desktop an MP3 stream (libmpg123)
// or, when the file is no MP3, a module (libopenmpt), mixed (44100 Hz stereo
// 16-bit) to the default output: a PulseAudio stream of our own
// (platform/audio_pulse.cpp) when a PulseAudio server answers and
// SDL_AUDIODRIVER is not set, else SDL2 audio (audio_sdl.cpp, a device buffer
// of at most 1024 frames); Web Audio in the page (audio_web.cpp: MP3 through
// the browser's decoder, no modules); WASAPI on Windows (audio_win32.cpp).
//
// The show's clock follows what is heard (audio_heard_seconds): the
// PulseAudio stream, WASAPI and Web Audio say how far their output has got;
// SDL's drivers do not, and there the caller keeps its own clock.
//
// Calls report failure by their result (0 / false / -1) and leave a code for
// audio_error_code(); each call that reports one sets AUDIO_OK on success.
// Names are show data names ("./DATA/music.mp3"), resolved through
// platform/data_files.h.
//
// Everything here is called from the shell's thread. Decoding runs on the
// device's thread (SDL's audio callback, or ours), from the file's bytes held
// in memory; what that thread shares with these calls (channels, play state,
// decoder positions) is changed only with the device locked, and the volume
// is an atomic.
//
// On Windows the device is a WASAPI stream (platform/audio_win32.cpp), MP3s
// are decoded by Media Foundation and modules are refused with a message.
//
// Headless: SDL_AUDIODRIVER=dummy plays into nothing at real-time pace;
// SDL_AUDIODRIVER=disk writes the mixed output (raw S16 stereo) to the file
// named by SDL_DISKAUDIOFILE.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The interface version this layer offers; the shell requires 0x80000.
constexpr uint32_t AUDIO_VERSION = 0x80000;

enum audio_error : int {
    AUDIO_OK = 0,
    AUDIO_ERROR_MEMORY = 1,       // out of memory, or no free channel / sync slot
    AUDIO_ERROR_FILE_OPEN = 2,    // the file cannot be found or opened
    AUDIO_ERROR_DRIVER = 3,       // no output driver / device could be opened
    AUDIO_ERROR_HANDLE = 5,       // the handle names no stream or module (of the kind asked for)
    AUDIO_ERROR_NOT_INIT = 8,     // the device has not been opened
    AUDIO_ERROR_START = 9,        // output could not be started
    AUDIO_ERROR_ALREADY = 14,     // the device is already open
    AUDIO_ERROR_PARAM = 20,       // an argument is out of range
    AUDIO_ERROR_FILE_FORMAT = 41, // the file is not of the format asked for (or is broken)
    AUDIO_ERROR_UNKNOWN = -1,
};

using audio_handle = uint32_t;  // 0 is never a valid handle; handles are never reused
using audio_sync_proc = void (*)(audio_handle sync, audio_handle channel, uint32_t data, void* user);

uint32_t audio_version();
int audio_error_code();
// A sentence on the most recent failure (the library's or the system's
// reason where there is one); empty after a success. For logs and tests.
const char* audio_error_text();

// device -1 is the default output, n >= 1 the n-th output the system lists;
// frequency in Hz (8000 ... 192000); flags are kept for the caller's interface
// and must be 0. Output stays silent until audio_start. The volume is 100.
// Errors: ALREADY, PARAM, DRIVER (no audio driver, or the device won't open).
bool audio_open_device(int device, int frequency, uint32_t flags);

// An MP3 stream from a data file: bytes [offset, offset + length) of it, length
// 0 meaning to the end; flags are ignored. The whole file must be a chain of
// MPEG audio frames (after ID3 tags) that libmpg123 decodes. Errors: NOT_INIT,
// FILE_OPEN, PARAM (offset past the end), FILE_FORMAT (no MP3, or broken), MEMORY.
audio_handle audio_stream_from_file(const char* name, uint64_t offset, uint64_t length, uint32_t flags);
// A module (any format libopenmpt reads) from a data file, otherwise as above;
// flags are ignored (volume ramping is libopenmpt's default). Errors as above.
audio_handle audio_load_module(const char* name, uint64_t offset, uint64_t length, uint32_t flags);

// Registers proc to run when playback of channel reaches its end (type 2; the
// only type); param is ignored. Returns a sync handle, 0 on failure (NOT_INIT,
// HANDLE, PARAM for another type or a null proc, MEMORY past 8 per channel).
// proc runs on the audio thread with the mixer locked, once per end reached,
// with data 0: it must be short and must not call this layer.
audio_handle audio_set_end_sync(audio_handle channel, uint32_t type, uint64_t param, audio_sync_proc proc, void* user);

// Starts output (the mixer runs; channels that play are heard). NOT_INIT, START.
bool audio_start();
// Plays a stream from where it stands: its start, or where audio_seek_seconds
// put it; restart (or a stream that had reached its end) plays it from the
// start. flags are ignored: nothing loops. NOT_INIT, HANDLE.
bool audio_play_stream(audio_handle stream, bool restart, uint32_t flags);
// Plays a module from where it stands, as above (a module at its end starts
// over). position must be 0 (PARAM otherwise); flags and reset are ignored.
bool audio_play_module(audio_handle module, uint32_t position, int flags, bool reset);
// Moves a stream or module to the given second (for --start); a second at or
// past the end leaves it at its end, so playing it runs its end sync at once.
// NOT_INIT, HANDLE, PARAM (negative or not finite).
bool audio_seek_seconds(audio_handle channel, double seconds);
// Stops a channel where it stands; playing it again (without restart) goes on
// from there. NOT_INIT, HANDLE.
bool audio_pause_channel(audio_handle channel);
// Plays a stream or module from the given second of it, whether it was
// playing, paused or never played: the shell's start, its seeks and resumes.
// With output started it is heard from there on. Errors as above.
bool audio_play_from(audio_handle channel, double seconds);
// Show time as the listener meets it: seconds since the first sample of the
// last play call's music was heard, as the device reports it, following the
// device smoothly (platform/audio_clock.h). False when the device does not
// say where its output is (SDL's drivers, no device open, nothing played):
// the caller then keeps its own clock from the play call.
bool audio_heard_seconds(double& seconds);
// Where in its source the channel stands, in seconds (what was mixed so far,
// from its start or its last seek); -1 on failure. NOT_INIT, HANDLE.
double audio_position_seconds(audio_handle channel);
// True while the channel plays and has not reached its end. NOT_INIT, HANDLE.
bool audio_channel_active(audio_handle channel);
// Output volume 0 (silent) ... 100 (full), a linear gain on the mixed output,
// glided over one device buffer so a fade has no steps. NOT_INIT, PARAM.
bool audio_set_volume(int volume);
int audio_volume();  // -1 with NOT_INIT
// The open output device's id (SDL's; on Windows a count of the back end's
// own), 0 when none. Readable from any thread (tests use it to inject SDL's
// device events the way SDL delivers them).
uint32_t audio_device_id();
// The output device with this id was removed (unplugged): true, once,
// when it is the open device. Nothing is heard from then on; every call goes
// on working, so the show can run to its end and release as usual.
bool audio_device_removed(uint32_t device_id);

// Closes the device and releases every stream and module; harmless when
// nothing is open.
void audio_release();

// Offline decoding of a data file to interleaved stereo 16-bit samples at the
// file's own rate (modules at 44100), from start_seconds on (an empty result
// past the end): MP3 first, then module. Needs no device and leaves the error
// code alone. Used by the capture tool and tests. False with a reason on failure.
bool audio_decode_file(const char* name, double start_seconds, std::vector<int16_t>& samples, int& rate,
                       std::string& reason);

}  // namespace platform
