// Audio output: placeholder until the backend lands; every call fails.
#include "platform/audio.h"

namespace platform {
namespace {
int g_error = AUDIO_OK;
}
uint32_t audio_version() { return AUDIO_VERSION; }
int audio_error_code() { return g_error; }
bool audio_open_device(int, int, uint32_t) { g_error = AUDIO_ERROR_DRIVER; return false; }
audio_handle audio_stream_from_file(const char*, uint64_t, uint64_t, uint32_t) { g_error = AUDIO_ERROR_NOT_INIT; return 0; }
audio_handle audio_load_module(const char*, uint64_t, uint64_t, uint32_t) { g_error = AUDIO_ERROR_NOT_INIT; return 0; }
audio_handle audio_set_end_sync(audio_handle, uint32_t, uint64_t, audio_sync_proc, void*) { return 0; }
bool audio_start() { return false; }
bool audio_play_stream(audio_handle, bool, uint32_t) { return false; }
bool audio_play_module(audio_handle, uint32_t, int, bool) { return false; }
bool audio_seek_seconds(audio_handle, double) { return false; }
bool audio_set_volume(int) { return false; }
int audio_volume() { return 0; }
void audio_release() {}
bool audio_decode_file(const char*, double, std::vector<int16_t>&, int&, std::string& reason) {
    reason = "no audio backend";
    return false;
}
}  // namespace platform
