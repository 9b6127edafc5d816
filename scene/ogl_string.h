// Owned, zero-terminated text with its length, and the name/description pair
// that begins every named record of the scene model.
#pragma once
#include <cstdint>
#include <ostream>

class ogl_string {
public:
    char* text = nullptr;   // owned; null means "no text", unlike ""
    int32_t length = 0;     // characters before the terminator

    ogl_string() = default;
    ogl_string(const char* source) { assign(source); }
    ogl_string(const ogl_string& other) { assign(other.text); }
    ogl_string& operator=(const ogl_string& other) {
        if (this != &other) assign(other.text);
        return *this;
    }
    ogl_string& operator=(const char* source) {
        assign(source);
        return *this;
    }
    ~ogl_string() { delete[] text; }

    // Replaces the text with a copy of source; null leaves the string without text.
    void assign(const char* source);

    // Both without text: equal. One without text: not equal. Otherwise byte-wise.
    bool operator==(const char* other) const;
    bool operator==(const ogl_string& other) const { return *this == other.text; }
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator!=(const ogl_string& other) const { return !(*this == other); }
};

// A string without text is written as "(null)".
std::ostream& operator<<(std::ostream& out, const ogl_string& s);

class ogl_entity {
public:
    ogl_string name;
    ogl_string description;

    ogl_entity() = default;
    ogl_entity(const char* n, const char* d) {
        name.assign(n);
        description.assign(d);
    }
    void set_name(const char* n) { name.assign(n); }
    void set_description(const char* d) { description.assign(d); }
    const char* get_name() const { return name.text; }
    const char* get_description() const { return description.text; }
};
