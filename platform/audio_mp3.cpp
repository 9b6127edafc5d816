// MP3 decoding for the audio layer: a strict frame-chain probe in front of
// libmpg123, and a decoder that reads the file's bytes from memory (so the
// audio thread never touches the disk).
#include <mpg123.h>

#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/audio_source.h"

namespace platform {
namespace audio_detail {
namespace {

// How far after the ID3v2 tags the first frame may start (some encoders leave junk).
constexpr size_t MAX_LEADING_JUNK = 4096;

// One MPEG audio frame header, decoded.
struct frame_header {
    int version = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
    int layer = 0;    // 1, 2, 3
    int rate = 0;
    int channels = 0;
    size_t length = 0;  // bytes, header included
};

// kbit/s by [row][index]: rows MPEG-1 layers I, II, III; MPEG-2/2.5 layer I; MPEG-2/2.5 layers II and III.
constexpr int BITRATES[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int RATES[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// False for anything that is not a usable header (reserved fields, free format).
bool parse_header(const uint8_t* p, frame_header& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int vbits = (p[1] >> 3) & 3;
    const int lbits = (p[1] >> 1) & 3;
    const int br_index = p[2] >> 4;
    const int sr_index = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (vbits == 1 || lbits == 0 || br_index == 0 || br_index == 15 || sr_index == 3 || (p[3] & 3) == 2)
        return false;
    h.version = vbits == 3 ? 0 : vbits == 2 ? 1 : 2;
    h.layer = 4 - lbits;
    h.rate = RATES[h.version][sr_index];
    h.channels = (p[3] >> 6) == 3 ? 1 : 2;
    const int row = h.version == 0 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    const long bitrate = BITRATES[row][br_index] * 1000L;
    if (h.layer == 1) {
        h.length = static_cast<size_t>((12 * bitrate / h.rate + padding) * 4);
    } else {
        const long coefficient = (h.layer == 3 && h.version != 0) ? 72 : 144;
        h.length = static_cast<size_t>(coefficient * bitrate / h.rate + padding);
    }
    return h.length >= 4;
}

bool same_stream(const frame_header& a, const frame_header& b) {
    return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The input of mpg123: the file's bytes in memory, read and seeked like a file.
struct memory_file {
    std::string bytes;
    size_t pos = 0;
};

mpg123_ssize_t memory_read(void* handle, void* buf, size_t count) {
    memory_file* f = static_cast<memory_file*>(handle);
    const size_t left = f->bytes.size() - f->pos;
    const size_t n = count < left ? count : left;
    std::memcpy(buf, f->bytes.data() + f->pos, n);
    f->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t memory_seek(void* handle, off_t offset, int whence) {
    memory_file* f = static_cast<memory_file*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<off_t>(f->pos);
    else if (whence == SEEK_END) base = static_cast<off_t>(f->bytes.size());
    else if (whence != SEEK_SET) return -1;
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(f->bytes.size())) return -1;
    f->pos = static_cast<size_t>(target);
    return target;
}

void init_library() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

class mp3_source final : public audio_source {
public:
    ~mp3_source() override {
        if (mh_) {
            mpg123_close(mh_);
            mpg123_delete(mh_);
        }
    }

    bool open(std::string bytes, int rate, open_failure& why) {
        mp3_probe_result probe;
        if (!probe_mp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), probe, why.reason)) {
            why.code = AUDIO_ERROR_FILE_FORMAT;
            return false;
        }
        if (rate <= 0) rate = probe.rate;
        file_.bytes = std::move(bytes);
        init_library();
        int err = MPG123_OK;
        mh_ = mpg123_new(nullptr, &err);
        if (!mh_) return fail(why, AUDIO_ERROR_MEMORY, "mpg123_new failed");
        long flags = MPG123_QUIET | MPG123_GAPLESS;
        // Without a trustworthy tag mpg123 counts the frames itself (and loses
        // only the gapless trim of the encoder's delay and padding).
        if (probe.info_frame && !probe.info_agrees) flags |= MPG123_IGNORE_INFOFRAME;
        mpg123_param(mh_, MPG123_ADD_FLAGS, flags, 0);
        mpg123_format_none(mh_);
        if (mpg123_format(mh_, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return fail(why, AUDIO_ERROR_PARAM, "mpg123 cannot give stereo 16-bit at this rate");
        if (mpg123_replace_reader_handle(mh_, memory_read, memory_seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mh_, &file_) != MPG123_OK)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, std::string("mpg123 cannot open: ") + mpg123_strerror(mh_));
        long got_rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh_, &got_rate, &channels, &encoding) != MPG123_OK)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, std::string("mpg123 finds no format: ") + mpg123_strerror(mh_));
        if (got_rate != rate || channels != 2 || encoding != MPG123_ENC_SIGNED_16)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, "mpg123 chose another output format");
        if (mpg123_scan(mh_) != MPG123_OK)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, std::string("mpg123 cannot scan: ") + mpg123_strerror(mh_));
        const off_t length = mpg123_length(mh_);
        if (length <= 0) return fail(why, AUDIO_ERROR_FILE_FORMAT, "mpg123 finds no samples");
        // The frame walk and mpg123 must agree on the duration (within a few frames).
        const double seconds = static_cast<double>(length) / rate;
        const double probe_seconds = static_cast<double>(probe.frames) * samples_per_frame(probe) / probe.rate;
        if (seconds > probe_seconds + 0.2 || seconds < probe_seconds * 0.5 - 0.2)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, "mpg123's length does not match the frames");
        rate_ = rate;
        length_ = static_cast<uint64_t>(length);
        return seek_frame(0) || fail(why, AUDIO_ERROR_FILE_FORMAT, "mpg123 cannot seek");
    }

    size_t render(int16_t* out, size_t frames) override {
        if (at_end_ || frames == 0) return 0;
        unsigned char* dst = reinterpret_cast<unsigned char*>(out);
        const size_t want = frames * 4;
        size_t have = 0;
        // mpg123 may return without progress (a new format, a skipped frame);
        // a bounded number of such turns keeps a broken stream from spinning.
        int idle_turns = 0;
        while (have < want && idle_turns < 16) {
            size_t done = 0;
            const int r = mpg123_read(mh_, dst + have, want - have, &done);
            have += done;
            if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
                if (done == 0) ++idle_turns;
                continue;
            }
            break;  // MPG123_DONE, or an error: either way the stream ends here
        }
        const size_t got = have / 4;
        if (got < frames) at_end_ = true;
        return got;
    }

    bool seek_frame(uint64_t frame) override {
        if (frame >= length_) {
            at_end_ = true;
            return true;
        }
        at_end_ = false;
        if (mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) < 0) {
            at_end_ = true;
            return false;
        }
        return true;
    }

    uint64_t length_frames() const override { return length_; }
    int rate() const override { return rate_; }

private:
    static int samples_per_frame(const mp3_probe_result& p) {
        if (p.layer == 1) return 384;
        if (p.layer == 3 && p.rate < 32000) return 576;
        return 1152;
    }

    bool fail(open_failure& why, int code, std::string reason) {
        why.code = code;
        why.reason = std::move(reason);
        return false;
    }

    memory_file file_;
    mpg123_handle* mh_ = nullptr;
    int rate_ = 0;
    uint64_t length_ = 0;
    bool at_end_ = false;
};

}  // namespace

bool probe_mp3(const uint8_t* data, size_t size, mp3_probe_result& out, std::string& reason) {
    // Leading ID3v2 tags (there may be several).
    size_t start = 0;
    while (size - start >= 10 && std::memcmp(data + start, "ID3", 3) == 0) {
        const uint8_t* t = data + start;
        if ((t[6] | t[7] | t[8] | t[9]) & 0x80) {
            reason = "malformed ID3v2 tag";
            return false;
        }
        const size_t body = (size_t(t[6]) << 21) | (size_t(t[7]) << 14) | (size_t(t[8]) << 7) | t[9];
        const size_t tag = 10 + body + ((t[5] & 0x10) ? 10 : 0);
        if (tag > size - start) {
            reason = "ID3v2 tag runs past the end of the file";
            return false;
        }
        start += tag;
    }
    // Trailing ID3v1 and APEv2 tags.
    size_t end = size;
    if (end - start >= 128 && std::memcmp(data + end - 128, "TAG", 3) == 0) end -= 128;
    if (end - start >= 32 && std::memcmp(data + end - 32, "APETAGEX", 8) == 0) {
        const uint8_t* footer = data + end - 32;
        size_t tag = le32(footer + 12) + ((le32(footer + 20) & 0x80000000u) ? 32 : 0);
        if (tag <= end - start) end -= tag;
    }
    if (end - start < 4) {
        reason = "no MPEG audio data";
        return false;
    }

    // The first frame: a header whose successor is a header of the same stream.
    frame_header first;
    size_t first_pos = end;
    const size_t search_end = start + MAX_LEADING_JUNK < end - 3 ? start + MAX_LEADING_JUNK : end - 3;
    for (size_t p = start; p < search_end; ++p) {
        frame_header h, next;
        if (!parse_header(data + p, h)) continue;
        const size_t q = p + h.length;
        if (q + 4 <= end && parse_header(data + q, next) && same_stream(h, next)) {
            first = h;
            first_pos = p;
            break;
        }
    }
    if (first_pos == end) {
        reason = "no two consecutive MPEG audio frames near the start";
        return false;
    }

    // Walk the chain; the last frame may be cut short.
    size_t pos = first_pos;
    size_t frames = 0;
    while (pos + 4 <= end) {
        frame_header h;
        if (!parse_header(data + pos, h) || !same_stream(first, h)) break;
        ++frames;
        if (h.length > end - pos) {
            pos = end;
            break;
        }
        pos += h.length;
    }
    // A Xing/Info tag sits after the side information of the first frame and
    // counts the frames after it. A wrong count would make mpg123 plan for a
    // track of that length (a flipped bit can mean a billion frames).
    out.info_frame = out.info_agrees = false;
    const size_t side_info = first.version == 0 ? (first.channels == 1 ? 17 : 32) : (first.channels == 1 ? 9 : 17);
    for (size_t at = first_pos + 4 + side_info; at <= first_pos + 4 + side_info + 2; at += 2) {
        if (at + 12 > end || at + 12 > first_pos + first.length) break;
        if (std::memcmp(data + at, "Xing", 4) != 0 && std::memcmp(data + at, "Info", 4) != 0) continue;
        out.info_frame = true;
        if (be32(data + at + 4) & 1) {
            const uint64_t counted = be32(data + at + 8);
            const uint64_t after = frames - 1;
            out.info_agrees = counted + 2 >= after && counted <= after + 2;
        }
        break;
    }
    out.rate = first.rate;
    out.channels = first.channels;
    out.layer = first.layer;
    out.first_frame = first_pos;
    out.frames = frames;
    out.covered = pos - first_pos;
    out.audio_bytes = end - first_pos;
    if (out.covered * 10 < out.audio_bytes * 9) {
        reason = "MPEG audio frames cover only " + std::to_string(out.covered) + " of " +
                 std::to_string(out.audio_bytes) + " bytes";
        return false;
    }
    return true;
}

std::unique_ptr<audio_source> open_mp3(std::string bytes, int rate, open_failure& why) {
    try {
        std::unique_ptr<mp3_source> s(new mp3_source);
        if (!s->open(std::move(bytes), rate, why)) return nullptr;
        return s;
    } catch (const std::bad_alloc&) {
        why.code = AUDIO_ERROR_MEMORY;
        why.reason = "out of memory";
        return nullptr;
    }
}

}  // namespace audio_detail
}  // namespace platform
