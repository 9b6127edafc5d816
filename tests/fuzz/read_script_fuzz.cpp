// libFuzzer target: arbitrary bytes through the script reader's text entry.
// A refused text must leave the tables given untouched and name its line; a
// text that reads must read again, once written, to the same tables value for
// value and to the same text: the file an editor saves is the file it opened,
// and written over the text it came from, that text itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/script_file.h"

namespace {

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_label(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

bool same_tables(show_script& a, show_script& b) {
    if (a.schedule.size() != b.schedule.size() || a.sync_events.size() != b.sync_events.size() ||
        a.cues.size() != b.cues.size())
        return false;
    for (size_t i = 0; i < a.schedule.size(); ++i)
        if (a.schedule[i].effect != b.schedule[i].effect || !same_double(a.schedule[i].start, b.schedule[i].start))
            return false;
    for (size_t i = 0; i < a.sync_events.size(); ++i)
        if (!same_double(a.sync_events[i].time, b.sync_events[i].time) ||
            !same_label(a.sync_events[i].label, b.sync_events[i].label))
            return false;
    for (size_t i = 0; i < a.cues.size(); ++i) {
        const overlay_cue &x = a.cues[i], &y = b.cues[i];
        if (!same_double(x.time, y.time) || !same_double(x.value, y.value) || !same_double(x.speed, y.speed) ||
            x.kind != y.kind || !same_label(x.label, y.label))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    show_script first;
    std::string error;
    if (!parse_script(text, "fuzz.script", first, error)) {
        // "fuzz.script:LINE: problem", and nothing read.
        const size_t colon = error.find(':', 12);
        if (error.compare(0, 12, "fuzz.script:") != 0 || colon == std::string::npos || colon == 12 ||
            error.find_first_not_of("0123456789", 12) != colon || error.compare(colon, 2, ": ") != 0 ||
            error.size() <= colon + 2)
            __builtin_trap();
        if (!first.schedule.empty() || !first.sync_events.empty() || !first.cues.empty()) __builtin_trap();
        return 0;
    }
    // Written over the text it was read from, unchanged tables give that text back, byte for byte.
    if (format_script(first) != text) __builtin_trap();
    const std::string written = format_script(first.tables());
    show_script second;
    if (!parse_script(written, "written.script", second, error)) __builtin_trap();
    if (!same_tables(first, second)) __builtin_trap();
    if (format_script(second.tables()) != written) __builtin_trap();
    return 0;
}
