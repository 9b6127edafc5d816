// What every audio back end does the same way, from the calls each one has.
#include "platform/audio.h"

namespace platform {

bool audio_play_from(audio_handle channel, double seconds) {
    if (!audio_pause_channel(channel) || !audio_seek_seconds(channel, seconds)) return false;
    // A stream, else a module: the one call that takes the handle plays it.
    return audio_play_stream(channel, false, 0) || audio_play_module(channel, 0, -1, false);
}

}  // namespace platform
