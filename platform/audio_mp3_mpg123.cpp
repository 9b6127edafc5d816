// MP3 decoding on Linux: libmpg123 behind the frame walk (audio_mp3.cpp),
// reading the file's bytes from memory (so the audio thread never touches the
// disk) and trimming gaplessly itself.
#include <mpg123.h>

#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/audio_source.h"

namespace platform {
namespace audio_detail {
namespace {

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
        const double probe_seconds = static_cast<double>(probe.frames) * probe.frame_samples / probe.rate;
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

std::unique_ptr<audio_source> open_mp3(std::string bytes, int rate, open_failure& why) {
    return make_source<mp3_source>(why, std::move(bytes), rate);
}

}  // namespace audio_detail
}  // namespace platform
