// Module decoding on Linux (libopenmpt): MOD, XM, S3M, IT and the
// other tracker formats, probed first, then rendered to stereo int16 at the
// mixer's rate, played once to the song's end and libopenmpt's short fade
// after it (about 0.1 s; length_frames() is the song without the fade).
#include <libopenmpt/libopenmpt.h>

#include "platform/audio.h"
#include "platform/audio_source.h"

namespace platform {
namespace audio_detail {
namespace {

// Longest module the layer accepts: libopenmpt computes the duration by
// walking the song, and anything longer than this is no music for the show.
constexpr double MAX_MODULE_SECONDS = 3600.0;

class module_source final : public audio_source {
public:
    ~module_source() override {
        if (mod_) openmpt_module_destroy(mod_);
    }

    bool open(const std::string& bytes, int rate, open_failure& why) {
        if (rate <= 0) return fail(why, AUDIO_ERROR_PARAM, "module rate must be positive");
        int error = 0;
        const int probe = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, bytes.data(),
                                                    bytes.size(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                    openmpt_error_func_ignore, nullptr, &error, nullptr);
        if (probe != OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, "libopenmpt does not recognise the file");
        const char* message = nullptr;
        // A seek (--start) resumes the notes that sound at that moment, not
        // only those that begin after it.
        const openmpt_module_initial_ctl ctls[] = {{"seek.sync_samples", "1"}, {nullptr, nullptr}};
        mod_ = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                  openmpt_error_func_ignore, nullptr, &error, &message, ctls);
        std::string text = message ? message : "";
        openmpt_free_string(message);
        if (!mod_) {
            if (error == OPENMPT_ERROR_OUT_OF_MEMORY) return fail(why, AUDIO_ERROR_MEMORY, "out of memory");
            return fail(why, AUDIO_ERROR_FILE_FORMAT, "libopenmpt cannot load the module: " + text);
        }
        openmpt_module_set_repeat_count(mod_, 0);
        const double seconds = openmpt_module_get_duration_seconds(mod_);
        if (!(seconds > 0.0) || seconds > MAX_MODULE_SECONDS)
            return fail(why, AUDIO_ERROR_FILE_FORMAT, "the module has no plausible length");
        rate_ = rate;
        length_ = static_cast<uint64_t>(seconds * rate + 0.5);
        return true;
    }

    size_t render(int16_t* out, size_t frames) override {
        if (at_end_) return 0;
        size_t done = 0;
        // libopenmpt may return short counts before the end; ask again until it gives nothing.
        while (done < frames) {
            const size_t n = openmpt_module_read_interleaved_stereo(mod_, rate_, frames - done, out + 2 * done);
            if (n == 0) break;
            done += n;
        }
        if (done < frames) at_end_ = true;
        return done;
    }

    bool seek_frame(uint64_t frame) override {
        if (frame >= length_) {
            at_end_ = true;
            return true;
        }
        at_end_ = false;
        openmpt_module_set_position_seconds(mod_, static_cast<double>(frame) / rate_);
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

    openmpt_module* mod_ = nullptr;
    int rate_ = 0;
    uint64_t length_ = 0;
    bool at_end_ = false;
};

}  // namespace

std::unique_ptr<audio_source> open_module(std::string bytes, int rate, open_failure& why) {
    return make_source<module_source>(why, bytes, rate);  // libopenmpt keeps its own copy
}

}  // namespace audio_detail
}  // namespace platform
