// The piece as an XM module: the synthesized instruments as samples, the score as patterns (one row a sixteenth).
#include "tools/generators/music/module_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/generators/music/instruments.h"

namespace music {
namespace {

// 150 BPM at 6 ticks a row: a row lasts 6 * 2.5 / 150 = 0.1 s, one sixteenth.
constexpr int TICKS_PER_ROW = 6;
constexpr int MODULE_BPM = 150;
// The last pattern holds whatever rows remain and may be shorter than 64.
constexpr int ROWS_PER_PATTERN = 64;
// XM note value 97 is key-off, which releases a sustained volume envelope.
constexpr int XM_KEY_OFF = 97;
// Relative note and finetune that make note C-4 (49) play a 44100 Hz sample at its own rate.
constexpr int RELATIVE_NOTE = 29;
constexpr int FINETUNE = -26;

// How each instrument becomes a sample: the pitch it is rendered at, the note
// length rendered, whether it sustains on a loop (with the release in ticks
// after key-off), and the channels it may use.
struct sample_plan {
    // Instrument whose sound becomes this sample.
    instrument inst;
    // MIDI pitch the sample is rendered at; a note plays at XM note pitch - root + 49.
    double root;
    // Seconds rendered; looped samples are cut to exactly this length.
    double length;
    bool looped;
    // Envelope ticks from the sustain point down to silence after key-off.
    int release_ticks;
    // Consecutive channels, within 0 to 17, that this instrument's notes may take.
    int first_channel, channels;
    // Passed to render_note as the note's param, e.g. 11000 for the sweep.
    double param;
};
// The order of this table sets the instrument numbers (index + 1) in pattern cells and in the
// file. Instruments sharing a channel range, such as kick and boom on channel 0, cut each other
// off.
const sample_plan PLANS[] = {
    {instrument::kick, 60, 0.1, false, 0, 0, 1, 0},      {instrument::boom, 60, 1.0, false, 0, 0, 1, 0},
    {instrument::snare, 60, 0.1, false, 0, 1, 1, 0},     {instrument::clap, 60, 0.1, false, 0, 1, 1, 0},
    {instrument::hat, 60, 0.1, false, 0, 2, 1, 0},       {instrument::open_hat, 60, 0.1, false, 0, 2, 1, 0},
    {instrument::crash, 60, 1.5, false, 0, 3, 1, 0},     {instrument::bass, 33, 1.0, true, 4, 4, 1, 0},
    {instrument::pad, 60, 1.2, true, 30, 5, 5, 0.05},    {instrument::stab, 60, 1.2, false, 0, 5, 5, 0},
    {instrument::lead, 76, 1.0, true, 8, 10, 1, 0},      {instrument::flute, 76, 1.0, true, 24, 10, 1, 0},
    {instrument::solo, 76, 1.2, true, 15, 11, 1, 0},     {instrument::choir, 60, 1.2, true, 24, 12, 3, 0},
    {instrument::pluck, 72, 0.5, false, 0, 15, 2, 0},    {instrument::arp, 72, 0.1, false, 0, 15, 2, 0},
    {instrument::bell, 76, 0.2, false, 0, 15, 2, 0},     {instrument::sweep, 60, 1.55, false, 0, 17, 1, 11000},
    {instrument::shatter, 60, 1.6, false, 0, 17, 1, 0},
};
// Nineteen plans; written to the header as the instrument count.
constexpr int PLAN_COUNT = int(sizeof(PLANS) / sizeof(PLANS[0]));
// Must cover the highest channel used: sweep and shatter at 17 with one channel give 18.
constexpr int CHANNELS = 18;

// Linear search; index is set to the plan's position, or to PLAN_COUNT with nullptr when the
// instrument has no plan.
const sample_plan* plan_of(instrument inst, int& index) {
    for (index = 0; index < PLAN_COUNT; ++index)
        if (PLANS[index].inst == inst) return &PLANS[index];
    return nullptr;
}

struct cell {
    // Zero note and instrument mean an empty field, and volume -1 means no volume column;
    // write_pattern then leaves them out.
    int note = 0, instrument = 0, volume = -1, effect = 0, param = 0;
    bool has_effect = false;
};

// Little-endian, low byte first: 0x0104 in two bytes is written as 04 01.
void put(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Fixed-width field: text longer than size is truncated and shorter text is zero-padded, with no
// terminator when it fills the field.
void put_text(std::vector<unsigned char>& out, const char* text, size_t size) {
    const size_t n = std::min(size, std::strlen(text));
    out.insert(out.end(), text, text + n);
    out.insert(out.end(), size - n, 0);
}

// One instrument's sample, mono, scaled by its mix gain; loops are crossfaded so the seam is smooth.
struct sample_data {
    std::vector<float> frames;
    // In frames; write_instrument doubles them into byte counts for 16-bit data.
    size_t loop_start = 0, loop_length = 0;
};

sample_data make_sample(const sample_plan& plan) {
    // A single note at time zero, full velocity and centred, so the sample carries only the
    // instrument's own sound.
    const note n{0.0, plan.length, plan.inst, plan.root, 1.0, 0.0, plan.param};
    stereo_buffer sound;
    render_note(n, sound);
    const double gain = mix_of(plan.inst).gain;
    sample_data out;
    size_t count = sound.frames();
    // Looped samples drop the render's tail past the note length; the envelope's release replaces
    // it.
    if (plan.looped) count = size_t(plan.length * SAMPLE_RATE);
    for (size_t i = 0; i < count && i < sound.frames(); ++i)
        out.frames.push_back(float((sound.left[i] + sound.right[i]) * 0.5 * gain));
    if (plan.looped) {
        // The loop is the second half of the sample, with a 0.1 s crossfade. Every looped plan is
        // at least 1.0 s long, so the loop starts at least 0.5 s in and start - fade stays
        // positive.
        const size_t loop = out.frames.size() / 2, fade = size_t(0.1 * SAMPLE_RATE);
        const size_t end = out.frames.size(), start = end - loop;
        for (size_t i = 0; i < fade; ++i) {
            const float w = float(i) / float(fade);
            // The last 0.1 s blends into the audio just before loop start, so at the jump back the
            // waveform continues from frame start - 1 to frame start.
            out.frames[end - fade + i] = out.frames[end - fade + i] * (1.0f - w) + out.frames[start - fade + i] * w;
        }
        out.loop_start = start;
        out.loop_length = loop;
    } else {
        while (out.frames.size() > 64 && std::fabs(out.frames.back()) < 1e-4f) out.frames.pop_back();
        const size_t fade = std::min<size_t>(256, out.frames.size());
        // Linear fade over the last 256 frames at most; the final frame is multiplied by zero, so
        // playback ends without a click.
        for (size_t i = 0; i < fade; ++i) out.frames[out.frames.size() - 1 - i] *= float(i) / float(fade);
    }
    return out;
}

void write_instrument(std::vector<unsigned char>& out, const sample_plan& plan, const sample_data& data,
                      double scale) {
    // The header fields written through the 22 reserved bytes add up to the 263 declared here, so
    // any added field must change this count.
    put(out, 263, 4);
    put_text(out, mix_of(plan.inst).name, 22);
    put(out, 0, 1);
    put(out, 1, 2);
    put(out, 40, 4);
    out.insert(out.end(), 96, 0);  // every key plays sample 0
    // Volume envelope of sustained sounds: full, held at point 1 until key-off, then down.
    std::vector<unsigned char> envelope;
    if (plan.looped) {
        // Points are in ticks: full at 0 and 1, held at point 1 until key-off, silent
        // release_ticks later; the pad's 30 ticks are 5 rows, 0.5 s.
        const int points[3][2] = {{0, 64}, {1, 64}, {1 + plan.release_ticks, 0}};
        for (const auto& p : points) {
            put(envelope, uint32_t(p[0]), 2);
            put(envelope, uint32_t(p[1]), 2);
        }
    }
    // Pads to twelve points of 4 bytes each, the fixed 48-byte envelope field.
    envelope.resize(48, 0);
    out.insert(out.end(), envelope.begin(), envelope.end());
    out.insert(out.end(), 48, 0);  // no panning envelope
    // Number of volume envelope points.
    put(out, plan.looped ? 3 : 0, 1);
    put(out, 0, 1);
    put(out, plan.looped ? 1 : 0, 1);  // sustain point
    put(out, 0, 1);
    put(out, 0, 1);
    out.insert(out.end(), 3, 0);
    put(out, plan.looped ? 3 : 0, 1);  // envelope on, with sustain
    put(out, 0, 1);
    out.insert(out.end(), 4, 0);  // no auto-vibrato
    put(out, 0, 2);               // no fade-out
    out.insert(out.end(), 22, 0);
    // Sample header, then 16-bit delta-coded data.
    put(out, uint32_t(data.frames.size() * 2), 4);
    put(out, uint32_t(data.loop_start * 2), 4);
    put(out, uint32_t(data.loop_length * 2), 4);
    // Default volume 64, the maximum; pattern volumes scale from there.
    put(out, 64, 1);
    put(out, uint32_t(uint8_t(int8_t(FINETUNE))), 1);
    // Bit 0 is forward loop and 0x10 marks 16-bit data.
    put(out, (plan.looped ? 1 : 0) | 0x10, 1);
    // Panning 128 is centre.
    put(out, 128, 1);
    put(out, uint32_t(uint8_t(int8_t(RELATIVE_NOTE))), 1);
    put(out, 0, 1);
    put_text(out, mix_of(plan.inst).name, 22);
    int16_t previous = 0;
    for (float f : data.frames) {
        // scale maps the loudest frame of all samples to 0.95 of full scale; the clamp catches
        // rounding.
        const long v = std::lround(double(f) * scale * 32767.0);
        const int16_t s = int16_t(std::max(-32768L, std::min(32767L, v)));
        // Each stored value is the 16-bit wrapped difference from the previous sample; a player
        // sums them back.
        put(out, uint16_t(int16_t(s - previous)), 2);
        previous = s;
    }
}

// Lays the notes into rows: each note takes a free channel of its group (or the
// one that frees soonest), sustained notes get a key-off, voices a volume per row.
std::vector<cell> arrange(const score& piece, int rows) {
    // Row-major: row r, channel ch lives at r * CHANNELS + ch.
    std::vector<cell> grid(size_t(rows) * CHANNELS);
    // Row at which each channel's last note ends.
    std::vector<int> busy_until(CHANNELS, 0);
    std::vector<note> notes = piece.notes;
    // Channel choice needs notes in time order; the stable sort keeps composition order for equal
    // starts.
    std::stable_sort(notes.begin(), notes.end(), [](const note& a, const note& b) { return a.start < b.start; });
    for (const note& n : notes) {
        int index = 0;
        const sample_plan* plan = plan_of(n.inst, index);
        if (!plan) continue;  // wind has no place in the module
        // Times are rounded to whole rows of STEP seconds, and every note lasts at least one row.
        int start = int(std::lround(n.start / STEP));
        const int length = std::max(1, int(std::lround(n.length / STEP)));
        int offset_rows = 0;
        if (n.inst == instrument::sweep) {  // the rise always ends where the note ends
            // The 1.55 s sweep sample rounds to 16 rows. An 8-row note starts 8 rows into the
            // sample; a 20-row note starts 4 rows later instead.
            const int sample_rows = int(std::lround(plan->length / STEP));
            offset_rows = std::max(0, sample_rows - length);
            start += std::max(0, length - sample_rows);
        }
        // Takes the first free channel of the group; if none is free, the one that frees soonest,
        // cutting off the note still there.
        if (start >= rows) continue;
        int channel = plan->first_channel;
        for (int c = plan->first_channel; c < plan->first_channel + plan->channels; ++c) {
            if (busy_until[c] <= start) {
                channel = c;
                break;
            }
            if (busy_until[c] < busy_until[channel]) channel = c;
        }
        const int end = std::min(rows, start + length);
        // The channel counts as busy even when the note is dropped below for being out of range.
        busy_until[channel] = end;
        // A bass note of pitch 29 on root 33 becomes XM note 45.
        const int xm_note = int(std::lround(n.pitch - plan->root)) + 49;
        if (xm_note < 1 || xm_note > 96) continue;
        // Voiced instruments take the voice level at their start row.
        const double voice = mix_of(n.inst).voiced ? voice_level(start * STEP) : 1.0;
        // Pads with an attack longer than 0.3 s start at volume 0 and rise row by row.
        const bool swells = n.inst == instrument::pad && n.param > 0.3;
        cell& c = grid[size_t(start) * CHANNELS + channel];
        c = cell{};
        c.note = xm_note;
        c.instrument = index + 1;
        c.volume = swells ? 0 : int(std::lround(64.0 * std::min(1.0, n.velocity * voice)));
        if (offset_rows > 0) {
            c.has_effect = true;
            c.effect = 0x9;  // sample offset, in units of 256 samples
            // Offset in 256-frame units, capped at 255 by the one-byte parameter.
            c.param = std::min(255, int(std::lround(offset_rows * STEP * SAMPLE_RATE / 256.0)));
        } else if (n.pan != 0.0) {
            c.has_effect = true;
            c.effect = 0x8;
            // Pan -1 to 1 maps to 18 to 238 around centre 128. A cell holds one effect, so a
            // sample offset takes the place of panning.
            c.param = std::max(0, std::min(255, int(std::lround(128.0 + n.pan * 110.0))));
        }
        // Voices follow their passage's fade and slow pads swell in: a volume on every row.
        for (int r = start + 1; r < end && (mix_of(n.inst).voiced || swells); ++r) {
            double level = n.velocity;
            if (mix_of(n.inst).voiced) level *= voice_level(r * STEP);
            // A wall pad with a 1.2 s attack reaches full level after 12 rows.
            if (swells) level *= std::min(1.0, (r - start) * STEP / n.param);
            grid[size_t(r) * CHANNELS + channel].volume = int(std::lround(64.0 * std::min(1.0, level)));
        }
        // A looped note gets a key-off on the row after it ends, unless a note already sits there
        // and cuts it.
        if (plan->looped && end < rows && grid[size_t(end) * CHANNELS + channel].note == 0)
            grid[size_t(end) * CHANNELS + channel].note = XM_KEY_OFF;
    }
    return grid;
}

// Packed XM rows: each cell is a flag byte with bit 0x80 set, then only the fields the flags name.
void write_pattern(std::vector<unsigned char>& out, const std::vector<cell>& grid, int first_row, int rows) {
    std::vector<unsigned char> data;
    for (int r = first_row; r < first_row + rows; ++r)
        for (int ch = 0; ch < CHANNELS; ++ch) {
            const cell& c = grid[size_t(r) * CHANNELS + ch];
            unsigned char flags = 0x80;
            if (c.note) flags |= 0x01;
            if (c.instrument) flags |= 0x02;
            if (c.volume >= 0) flags |= 0x04;
            // Effect type and parameter are always written together.
            if (c.has_effect) flags |= 0x08 | 0x10;
            data.push_back(flags);
            if (c.note) data.push_back(uint8_t(c.note));
            if (c.instrument) data.push_back(uint8_t(c.instrument));
            // Volume column values 0x10 to 0x50 set volume 0 to 64.
            if (c.volume >= 0) data.push_back(uint8_t(0x10 + c.volume));
            if (c.has_effect) {
                data.push_back(uint8_t(c.effect));
                data.push_back(uint8_t(c.param));
            }
        }
    // Pattern header: length 9, packing type 0, row count, packed data size.
    put(out, 9, 4);
    put(out, 0, 1);
    put(out, uint32_t(rows), 2);
    put(out, uint32_t(data.size()), 2);
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

bool write_module(const score& piece, const std::string& path, std::string& reason) {
    // Patterns round up, so a final partial pattern holds the remaining rows.
    const int rows = int(std::lround(PIECE_LENGTH / STEP));
    const int patterns = (rows + ROWS_PER_PATTERN - 1) / ROWS_PER_PATTERN;
    const std::vector<cell> grid = arrange(piece, rows);

    std::vector<unsigned char> out;
    out.insert(out.end(), {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd', 'u', 'l', 'e', ':', ' '});
    put_text(out, "show music", 20);
    out.push_back(0x1A);
    put_text(out, "make_music", 20);
    put(out, 0x0104, 2);
    // 276 is the header from this field on: 20 bytes of fields and the 256-entry order table.
    put(out, 276, 4);
    put(out, uint32_t(patterns), 2);
    put(out, 0, 2);
    put(out, CHANNELS, 2);
    put(out, uint32_t(patterns), 2);
    put(out, PLAN_COUNT, 2);
    put(out, 1, 2);  // linear frequency table
    put(out, TICKS_PER_ROW, 2);
    put(out, MODULE_BPM, 2);
    // The order table plays patterns 0 to patterns - 1 in sequence; unused entries are 0.
    for (int i = 0; i < 256; ++i) out.push_back(uint8_t(i < patterns ? i : 0));
    for (int p = 0; p < patterns; ++p)
        write_pattern(out, grid, p * ROWS_PER_PATTERN, std::min(ROWS_PER_PATTERN, rows - p * ROWS_PER_PATTERN));

    std::vector<sample_data> samples;
    // Starts just above zero so an all-silent set of samples cannot divide by zero.
    float loudest = 1e-6f;
    for (const sample_plan& plan : PLANS) {
        samples.push_back(make_sample(plan));
        for (float f : samples.back().frames) loudest = std::max(loudest, std::fabs(f));
    }
    // One shared scale for every sample keeps the instruments' mix gains in proportion.
    for (int i = 0; i < PLAN_COUNT; ++i) write_instrument(out, PLANS[i], samples[size_t(i)], 0.95 / loudest);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !ok) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace music
