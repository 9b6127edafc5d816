// Owned strings: assignment, equality and the log form.
#include "scene/ogl_string.h"

#include <cstring>

void ogl_string::assign(const char* source) {
    // Copy first: source may point into our own text.
    char* copy = nullptr;
    int32_t n = 0;
    if (source) {
        n = static_cast<int32_t>(std::strlen(source));
        copy = new char[n + 1];
        std::memcpy(copy, source, static_cast<size_t>(n) + 1);
    }
    delete[] text;
    text = copy;
    length = n;
}

bool ogl_string::operator==(const char* other) const {
    if (!text || !other) return !text && !other;
    return std::strcmp(text, other) == 0;
}

std::ostream& operator<<(std::ostream& out, const ogl_string& s) {
    return out << (s.text ? s.text : "(null)");
}
