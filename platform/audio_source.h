// Local to the audio back end (audio_mixer.cpp, the frame walk in
// audio_mp3.cpp, the decoders: audio_mp3_mpg123.cpp and
// audio_module_openmpt.cpp on Linux, audio_mp3_win32.cpp and audio_win32.cpp on
// Windows) and its tests: one decoder behind one small interface, so the
// mixer does not know which library a channel plays. Includes no library header.
//
// Decoders take the file's bytes in memory (opening the file is the caller's
// step), so tests and fuzzers can feed bytes straight in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/audio.h"

namespace platform {
namespace audio_detail {

// A decoder that yields interleaved stereo int16 frames at a fixed rate.
// Not thread-safe: the mixer calls it only with the audio device locked.
class audio_source {
public:
    virtual ~audio_source() = default;
    // Writes up to `frames` frames to out (2 * frames samples); returns how many
    // it wrote. Fewer than asked means the end was reached (0 from then on).
    // Allocates nothing, so it may run in the audio callback.
    virtual size_t render(int16_t* out, size_t frames) = 0;
    // Moves to frame `frame` (at rate()); a frame at or past the end leaves the
    // source at its end. False when the decoder failed.
    virtual bool seek_frame(uint64_t frame) = 0;
    virtual uint64_t length_frames() const = 0;
    virtual int rate() const = 0;
};

// Why a decoder could not be made: an audio_error code (platform/audio.h)
// and a sentence for logs and tests.
struct open_failure {
    int code = 0;
    std::string reason;
    // The reason is a limit of this platform, not a fault of the file: the
    // mixer prints it with the file's name, for the user.
    bool announce = false;
};

// A decoder of type Source made and opened by its open(args..., why); null
// with why set when that fails or memory runs out.
template <class Source, class... Args>
std::unique_ptr<audio_source> make_source(open_failure& why, Args&&... args) {
    try {
        std::unique_ptr<Source> s(new Source);
        if (!s->open(std::forward<Args>(args)..., why)) return nullptr;
        return s;
    } catch (const std::bad_alloc&) {
        why.code = AUDIO_ERROR_MEMORY;
        why.reason = "out of memory";
        return nullptr;
    }
}

// What the MP3 frame walk found in a file (see probe_mp3).
struct mp3_probe_result {
    int rate = 0;              // the stream's own sample rate
    int channels = 0;          // 1 or 2
    int layer = 0;             // 1, 2 or 3
    size_t first_frame = 0;    // byte offset of the first frame
    size_t frames = 0;         // frames in the unbroken chain
    size_t covered = 0;        // bytes the chain covers
    size_t audio_bytes = 0;    // bytes from the first frame to the end, less trailing tags
    bool info_frame = false;   // the first frame is a Xing/Info (LAME) tag
    bool info_agrees = false;  // ... whose frame count matches the chain
    bool lame_tag = false;     // ... with a LAME extension (also written by libavcodec)
    int encoder_delay = 0;     // ... giving the samples the encoder put in front
    int encoder_padding = 0;   // ... and behind the real ones
    int frame_samples = 0;     // samples per frame: 384, 576 or 1152
};

// The check that keeps lenient mpg123 from "decoding" bytes that are no MP3:
// after any ID3v2 tags, within a few KiB, MPEG audio frame headers must follow
// one another back to back (same version, layer and rate), covering at least
// 90% of the bytes up to the end (less ID3v1/APE tags; the last frame may be cut).
// It also reads the Xing/Info tag, whose frame count mpg123 would trust.
bool probe_mp3(const uint8_t* data, size_t size, mp3_probe_result& out, std::string& reason);

// Where the real samples lie in `decoded` frames from a decoder that may not
// trim: lead frames to drop, then length frames to keep. With a LAME tag the
// count tells which the decoder gave (trimmed already; the frames after the
// tag frame, the decoder's 529 and the encoder's delay in front; or the tag
// frame too, as silence); without one everything is kept.
struct mp3_trim {
    uint64_t lead = 0;
    uint64_t length = 0;
};
mp3_trim locate_mp3_samples(const mp3_probe_result& probe, uint64_t decoded);

// An MP3 decoder (libmpg123 on Linux, Media Foundation on Windows) over bytes; rate 0 decodes at the file's own rate,
// another rate resamples to it. Null with `why` set when the bytes are no MP3.
std::unique_ptr<audio_source> open_mp3(std::string bytes, int rate, open_failure& why);

// A module decoder (libopenmpt: MOD, XM, S3M, IT and the rest) over bytes,
// rendered at `rate` (> 0). Null with `why` set when libopenmpt rejects them;
// on Windows always null, with a reason to announce.
std::unique_ptr<audio_source> open_module(std::string bytes, int rate, open_failure& why);

// The module rate for offline decoding: modules have no rate of their own.
constexpr int MODULE_DECODE_RATE = 44100;

}  // namespace audio_detail
}  // namespace platform
