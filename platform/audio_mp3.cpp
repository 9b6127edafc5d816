// The MP3 frame walk every MP3 decoder of the audio layer stands behind: a
// strict frame-chain probe, the Xing/Info and LAME tags, and where the real
// samples lie in what a decoder without gapless trimming gives.
#include <cstdint>
#include <cstring>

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
    out.info_frame = out.info_agrees = out.lame_tag = false;
    out.encoder_delay = out.encoder_padding = 0;
    const size_t side_info = first.version == 0 ? (first.channels == 1 ? 17 : 32) : (first.channels == 1 ? 9 : 17);
    const size_t frame_end = first_pos + first.length < end ? first_pos + first.length : end;
    for (size_t at = first_pos + 4 + side_info; at <= first_pos + 4 + side_info + 2; at += 2) {
        if (at + 12 > frame_end) break;
        if (std::memcmp(data + at, "Xing", 4) != 0 && std::memcmp(data + at, "Info", 4) != 0) continue;
        out.info_frame = true;
        const uint32_t flags = be32(data + at + 4);
        if (flags & 1) {
            const uint64_t counted = be32(data + at + 8);
            const uint64_t after = frames - 1;
            out.info_agrees = counted + 2 >= after && counted <= after + 2;
        }
        // The LAME extension follows the tag's optional fields (frames, bytes,
        // table of contents, quality); its bytes 21-23 hold the encoder's delay
        // and padding, 12 bits each.
        const size_t lame = at + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) +
                            ((flags & 8) ? 4 : 0);
        if (lame + 24 <= frame_end && (std::memcmp(data + lame, "LAME", 4) == 0 ||
                                       std::memcmp(data + lame, "Lavc", 4) == 0 ||
                                       std::memcmp(data + lame, "Lavf", 4) == 0)) {
            out.lame_tag = true;
            out.encoder_delay = (data[lame + 21] << 4) | (data[lame + 22] >> 4);
            out.encoder_padding = ((data[lame + 22] & 0x0F) << 8) | data[lame + 23];
        }
        break;
    }
    out.frame_samples = first.layer == 1 ? 384 : (first.layer == 3 && first.version != 0) ? 576 : 1152;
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

mp3_trim locate_mp3_samples(const mp3_probe_result& p, uint64_t decoded) {
    mp3_trim t{0, decoded};
    if (!p.lame_tag || !p.info_agrees || p.frames < 2) return t;
    // A decoder without gapless trimming starts with the synthesis filter's
    // delay and the encoder's, and may decode the tag frame as silence too.
    constexpr uint64_t DECODER_DELAY = 529;
    const uint64_t spf = static_cast<uint64_t>(p.frame_samples);
    const uint64_t coded = (p.frames - 1) * spf;
    const uint64_t trimmed = static_cast<uint64_t>(p.encoder_delay) + p.encoder_padding;
    const uint64_t real = coded > trimmed ? coded - trimmed : 0;
    // Which of the three outputs the count is nearest: trimmed already, all
    // frames but the tag's, or every frame.
    const uint64_t totals[3] = {real, coded, coded + spf};
    const uint64_t leads[3] = {0, p.encoder_delay + DECODER_DELAY, spf + p.encoder_delay + DECODER_DELAY};
    int best = 0;
    uint64_t best_distance = UINT64_MAX;
    for (int i = 0; i < 3; ++i) {
        const uint64_t d = decoded > totals[i] ? decoded - totals[i] : totals[i] - decoded;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    t.lead = leads[best] < decoded ? leads[best] : decoded;
    t.length = decoded - t.lead < real ? decoded - t.lead : real;
    return t;
}

}  // namespace audio_detail
}  // namespace platform
