// Writing the finished piece: MP3 through LAME and plain WAV for listening.
#include "tools/generators/music/audio_files.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace music {
namespace {

// The deleters make fclose and lame_close run on every early return.
struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

struct lame_closer {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

void put_le(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

// Scales by 32767, rounds and clamps: 1.0 gives 32767, -1.0 gives -32767, and 1.5 gives 49151,
// which is clamped to 32767.
int16_t to_pcm16(float sample) {
    const long v = std::lround(double(sample) * 32767.0);
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

bool write_mp3(const stereo_buffer& audio, const std::string& path, std::string& reason) {
    std::unique_ptr<lame_global_flags, lame_closer> lame(lame_init());
    if (!lame) {
        reason = "lame_init failed";
        return false;
    }
    // The rate is the same in and out, so nothing is resampled; the output is a constant 192 kbps
    // in joint stereo.
    lame_set_in_samplerate(lame.get(), SAMPLE_RATE);
    lame_set_out_samplerate(lame.get(), SAMPLE_RATE);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_brate(lame.get(), 192);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), 5);
    // Makes the encoder reserve the first frame for the info frame, which is rewritten after the
    // flush.
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0) {
        reason = "lame_init_params failed";
        return false;
    }
    file_ptr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        reason = "cannot write " + path;
        return false;
    }
    const size_t chunk = 8192;
    // Holds interleaved L,R shorts for one chunk of up to 8192 frames. The MP3 buffer is reused
    // for encoding, the flush and the info frame.
    std::vector<short> pcm(chunk * 2);
    std::vector<unsigned char> mp3(chunk * 5 / 4 + 7200);
    for (size_t first = 0; first < audio.frames(); first += chunk) {
        // The last chunk is short: 20000 frames are sent as 8192, 8192 and 3616.
        const size_t count = std::min(chunk, audio.frames() - first);
        for (size_t i = 0; i < count; ++i) {
            pcm[2 * i] = to_pcm16(audio.left[first + i]);
            pcm[2 * i + 1] = to_pcm16(audio.right[first + i]);
        }
        const int bytes = lame_encode_buffer_interleaved(lame.get(), pcm.data(), int(count), mp3.data(), int(mp3.size()));
        // A negative byte count is an encoder error, and a short write also counts as failure.
        if (bytes < 0 || std::fwrite(mp3.data(), 1, size_t(bytes), file.get()) != size_t(bytes)) {
            reason = "encoding failed";
            return false;
        }
    }
    // Emits the samples still buffered inside the encoder.
    const int tail = lame_encode_flush(lame.get(), mp3.data(), int(mp3.size()));
    if (tail < 0 || std::fwrite(mp3.data(), 1, size_t(tail), file.get()) != size_t(tail)) {
        reason = "encoding failed at the end";
        return false;
    }
    // The first frame was a placeholder for the info frame (delay, padding, length).
    const size_t tag_size = lame_get_lametag_frame(lame.get(), mp3.data(), mp3.size());
    // The info frame overwrites the placeholder at offset 0. A missing tag, or one too big for the
    // buffer, is treated as failure.
    if (tag_size == 0 || tag_size > mp3.size() || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(mp3.data(), 1, tag_size, file.get()) != tag_size) {
        reason = "cannot write the info frame";
        return false;
    }
    return true;
}

bool write_wav(const stereo_buffer& audio, const std::string& path, std::string& reason) {
    std::vector<unsigned char> bytes;
    // Four bytes a frame: two channels of 16 bits.
    const uint32_t data_size = uint32_t(audio.frames() * 4);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size is the file size less 8: the 36 header bytes after this field plus the data.
    put_le(bytes, 36 + data_size, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(bytes, 16, 4);
    put_le(bytes, 1, 2);  // PCM
    put_le(bytes, 2, 2);
    put_le(bytes, SAMPLE_RATE, 4);
    // The byte rate is rate × 4 and the block align is 4, matching 16-bit stereo.
    put_le(bytes, SAMPLE_RATE * 4, 4);
    put_le(bytes, 4, 2);
    put_le(bytes, 16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put_le(bytes, data_size, 4);
    for (size_t i = 0; i < audio.frames(); ++i) {
        // The uint16 cast keeps the two's-complement bits, which are written low byte first.
        put_le(bytes, uint16_t(to_pcm16(audio.left[i])), 2);
        put_le(bytes, uint16_t(to_pcm16(audio.right[i])), 2);
    }
    // The whole file is built in memory, then written in one call.
    file_ptr file(std::fopen(path.c_str(), "wb"));
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace music
