// MP3 decoding on Windows: Media Foundation's source reader turns the file's
// bytes (in memory) into 16-bit PCM, the whole song at open, so the audio
// thread only copies. Behind the same frame walk as on Linux; whatever the
// system's decoder puts before the first real sample (the tag frame, encoder
// and decoder delay) is cut as the LAME tag says, so the song starts where it
// starts on Linux. Mono becomes stereo; another device rate is reached by
// linear interpolation.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <shlwapi.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/com_win32.h"

// In mfplat since Windows 7, missing from MinGW's mfidl.h.
extern "C" HRESULT WINAPI MFCreateMFByteStreamOnStream(IStream* stream, IMFByteStream** byte_stream);

namespace platform {
namespace audio_detail {
namespace {

// Media Foundation (and COM) for one decode.
class mf_session {
public:
    mf_session() : started_(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET)) {}
    mf_session(const mf_session&) = delete;
    mf_session& operator=(const mf_session&) = delete;
    ~mf_session() {
        if (SUCCEEDED(started_)) MFShutdown();
    }
    HRESULT status() const { return started_; }

private:
    com_scope com_;
    HRESULT started_;
};

// Decodes all of `bytes` to interleaved 16-bit PCM at the stream's own rate
// and channel count. `max_frames` bounds the output (a broken stream cannot
// run on). False with the reason in why.
bool decode_all(const std::string& bytes, size_t max_frames, std::vector<int16_t>& pcm, int& rate, int& channels,
                open_failure& why) {
    why.code = AUDIO_ERROR_FILE_FORMAT;
    mf_session session;
    if (FAILED(session.status())) {
        why.reason = hr_text("Media Foundation start-up", session.status());
        return false;
    }
    com_ptr<IStream> memory;
    memory.reset(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!memory) {
        why.code = AUDIO_ERROR_MEMORY;
        why.reason = "out of memory for the MP3 stream";
        return false;
    }
    com_ptr<IMFByteStream> stream;
    HRESULT hr = MFCreateMFByteStreamOnStream(memory.get(), stream.out());
    if (FAILED(hr)) {
        why.reason = hr_text("MFCreateMFByteStreamOnStream", hr);
        return false;
    }
    // Bytes have no file name: say what they are, so the resolver picks the MP3 source.
    com_ptr<IMFAttributes> stream_attributes;
    if (SUCCEEDED(stream->QueryInterface(IID_PPV_ARGS(stream_attributes.out()))))
        stream_attributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, L"audio/mpeg");
    com_ptr<IMFSourceReader> reader;
    hr = MFCreateSourceReaderFromByteStream(stream.get(), nullptr, reader.out());
    if (FAILED(hr)) {
        why.reason = hr_text("Media Foundation's source reader", hr);
        return false;
    }
    const DWORD audio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);
    reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE);
    reader->SetStreamSelection(audio, TRUE);
    com_ptr<IMFMediaType> want;
    hr = MFCreateMediaType(want.out());
    if (SUCCEEDED(hr)) hr = want->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr)) hr = want->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
    if (SUCCEEDED(hr)) hr = want->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (SUCCEEDED(hr)) hr = reader->SetCurrentMediaType(audio, nullptr, want.get());
    if (FAILED(hr)) {
        why.reason = hr_text("asking Media Foundation for 16-bit PCM", hr);
        return false;
    }
    com_ptr<IMFMediaType> got;
    hr = reader->GetCurrentMediaType(audio, got.out());
    UINT32 got_rate = 0, got_channels = 0, got_bits = 0;
    if (SUCCEEDED(hr)) hr = got->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &got_rate);
    if (SUCCEEDED(hr)) hr = got->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &got_channels);
    if (SUCCEEDED(hr)) hr = got->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &got_bits);
    if (FAILED(hr) || got_bits != 16 || got_channels < 1 || got_channels > 2 || got_rate < 8000 || got_rate > 48000) {
        why.reason = "Media Foundation gives no usable PCM format";
        return false;
    }
    rate = static_cast<int>(got_rate);
    channels = static_cast<int>(got_channels);
    const size_t max_samples = max_frames * got_channels;
    pcm.clear();
    for (;;) {
        DWORD flags = 0;
        LONGLONG when = 0;
        com_ptr<IMFSample> sample;
        hr = reader->ReadSample(audio, 0, nullptr, &flags, &when, sample.out());
        if (FAILED(hr)) {
            why.reason = hr_text("decoding the MP3", hr);
            return false;
        }
        if (flags & MF_SOURCE_READERF_ERROR) {
            why.reason = "Media Foundation stopped on an error in the stream";
            return false;
        }
        if (sample) {
            com_ptr<IMFMediaBuffer> buffer;
            if (FAILED(sample->ConvertToContiguousBuffer(buffer.out()))) continue;
            BYTE* data = nullptr;
            DWORD length = 0;
            if (SUCCEEDED(buffer->Lock(&data, nullptr, &length))) {
                const size_t n = length / 2;
                const size_t room = max_samples - pcm.size();
                const int16_t* in = reinterpret_cast<const int16_t*>(data);
                pcm.insert(pcm.end(), in, in + (n < room ? n : room));
                buffer->Unlock();
            }
            if (pcm.size() >= max_samples) break;
        }
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) break;
    }
    if (pcm.empty()) {
        why.reason = "Media Foundation decodes no samples";
        return false;
    }
    return true;
}

// The whole song as stereo frames at the device's rate; render only copies.
class mf_source final : public audio_source {
public:
    bool open(const std::string& bytes, int rate, open_failure& why) {
        mp3_probe_result probe;
        if (!probe_mp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), probe, why.reason)) {
            why.code = AUDIO_ERROR_FILE_FORMAT;
            return false;
        }
        std::vector<int16_t> pcm;
        int file_rate = 0, channels = 0;
        // A few frames of slack over the chain: decoders add their delay.
        const size_t max_frames = (probe.frames + 4) * static_cast<size_t>(probe.frame_samples);
        if (!decode_all(bytes, max_frames, pcm, file_rate, channels, why)) return false;
        if (file_rate != probe.rate) {
            why.code = AUDIO_ERROR_FILE_FORMAT;
            why.reason = "Media Foundation's rate differs from the frames'";
            return false;
        }
        const mp3_trim trim = locate_mp3_samples(probe, pcm.size() / channels);
        rate_ = rate > 0 ? rate : file_rate;
        convert(pcm.data() + trim.lead * channels, trim.length, channels, file_rate);
        return true;
    }

    size_t render(int16_t* out, size_t frames) override {
        const uint64_t left = length_ - pos_;
        const size_t n = frames < left ? frames : static_cast<size_t>(left);
        std::memcpy(out, frames_.data() + 2 * pos_, n * 4);
        pos_ += n;
        return n;
    }

    bool seek_frame(uint64_t frame) override {
        pos_ = frame < length_ ? frame : length_;
        return true;
    }

    uint64_t length_frames() const override { return length_; }
    int rate() const override { return rate_; }

private:
    // To stereo at rate_: sample for sample at the same rate, otherwise each
    // output frame interpolated between the two input frames around it.
    void convert(const int16_t* in, uint64_t count, int channels, int in_rate) {
        auto at = [&](uint64_t i, int k) { return in[i * channels + (channels == 2 ? k : 0)]; };
        if (in_rate == rate_) {
            length_ = count;
            frames_.resize(2 * count);
            for (uint64_t i = 0; i < count; ++i)
                for (int k = 0; k < 2; ++k) frames_[2 * i + k] = at(i, k);
            return;
        }
        length_ = count * static_cast<uint64_t>(rate_) / static_cast<uint64_t>(in_rate);
        frames_.resize(2 * length_);
        for (uint64_t o = 0; o < length_; ++o) {
            const uint64_t scaled = o * static_cast<uint64_t>(in_rate);
            const uint64_t i = scaled / static_cast<uint64_t>(rate_);
            const double f = static_cast<double>(scaled % static_cast<uint64_t>(rate_)) / rate_;
            const uint64_t j = i + 1 < count ? i + 1 : i;
            for (int k = 0; k < 2; ++k)
                frames_[2 * o + k] = static_cast<int16_t>(std::lrint(at(i, k) + (at(j, k) - at(i, k)) * f));
        }
    }

    std::vector<int16_t> frames_;
    uint64_t length_ = 0;
    uint64_t pos_ = 0;
    int rate_ = 0;
};

}  // namespace

std::unique_ptr<audio_source> open_mp3(std::string bytes, int rate, open_failure& why) {
    return make_source<mf_source>(why, bytes, rate);
}

}  // namespace audio_detail
}  // namespace platform
