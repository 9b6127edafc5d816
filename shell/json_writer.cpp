// Writing JSON for the page.
#include "shell/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The length of the UTF-8 sequence at s[i] (the bytes left: n - i), 0 when
// it is not one (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, or cut short).
size_t utf8_length(const unsigned char* s, size_t i, size_t n) {
    // These ranges follow UTF-8's rules. C0 and C1 only start overlong forms. After E0 the second
    // byte must be at least A0 (no overlong form), and after ED at most 9F (no surrogates). After
    // F0 it must be at least 90, and after F4 at most 8F (nothing beyond U+10FFFF).
    const unsigned char c = s[i];
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length check comes first, so a sequence cut short by the string's end reads no byte past
    // it.
    if (n - i < len || s[i + 1] < lo || s[i + 1] > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (s[i + k] < 0x80 || s[i + k] > 0xBF) return 0;
    return len;
}

void put_string(std::string& out, const std::string& text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    out += '"';
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c >= 0x80) {
            const size_t len = utf8_length(s, i, n);
            // Only the lead byte is dropped, and scanning goes on at the next byte. So a cut-short
            // "\xE2\x82" writes two U+FFFD, since the lone 0x82 fails on its own too.
            if (len == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, len);
                i += len;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace

std::string json_string(const std::string& text) {
    std::string out;
    put_string(out, text);
    return out;
}

std::string json_number(double v) {
    if (!std::isfinite(v)) return "null";
    char text[32];
    // At 17 digits any finite double reads back exactly, so the loop always ends with a match. 0.1
    // stops at 15 digits, and 1.0 / 3 needs 16: "0.3333333333333333".
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// A value right after its key takes no separator, and neither does the first item of a container
// or anything at the top level.
void json_writer::item() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!has_items_.empty()) {
        if (has_items_.back()) out_ += ", ";
        has_items_.back() = true;
    }
}

json_writer& json_writer::raw(const std::string& token) {
    item();
    out_ += token;
    return *this;
}

// The brace counts as an item of the enclosing container, so it gets its separator before the new
// level opens.
json_writer& json_writer::begin_object() {
    raw("{");
    has_items_.push_back(false);
    return *this;
}

json_writer& json_writer::end_object() {
    has_items_.pop_back();
    out_ += '}';
    return *this;
}

json_writer& json_writer::begin_array() {
    raw("[");
    has_items_.push_back(false);
    return *this;
}

json_writer& json_writer::end_array() {
    has_items_.pop_back();
    out_ += ']';
    return *this;
}

// The key takes the separator, and after_key_ keeps its value from taking another. So
// key("a").value(1).key("b") writes "a": 1, "b".
json_writer& json_writer::key(const char* name) {
    item();
    put_string(out_, name ? name : "");
    out_ += ": ";
    after_key_ = true;
    return *this;
}

json_writer& json_writer::value(const std::string& text) {
    item();
    put_string(out_, text);
    return *this;
}

json_writer& json_writer::value(const char* text) { return value(std::string(text ? text : "")); }
json_writer& json_writer::value(bool v) { return raw(v ? "true" : "false"); }
json_writer& json_writer::value(int v) { return raw(std::to_string(v)); }
json_writer& json_writer::value(long long v) { return raw(std::to_string(v)); }
json_writer& json_writer::value(double v) { return raw(json_number(v)); }

// Uses %g, so 0.123456 at 4 digits gives 0.1235, and very small or large levels come out in
// exponent form such as 1e-05, which JSON reads.
json_writer& json_writer::rounded(double v, int digits) {
    if (!std::isfinite(v)) return raw("null");
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return raw(text);
}
