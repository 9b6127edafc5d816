// JSON text for the page, written as it goes: objects, arrays, strings and
// numbers, items separated by ", " and keys by ": ". Strings are escaped as
// JSON.parse reads them (quote, backslash, control characters; UTF-8 passed
// through, a byte that is not UTF-8 written as U+FFFD), numbers so that they
// read back as the very same double.
#pragma once

#include <string>
#include <vector>

class json_writer {
public:
    json_writer& begin_object();
    json_writer& end_object();
    json_writer& begin_array();
    json_writer& end_array();
    // The next value's name, in an object.
    json_writer& key(const char* name);

    json_writer& value(const std::string& text);
    json_writer& value(const char* text);  // null: ""
    json_writer& value(bool v);
    json_writer& value(int v);
    json_writer& value(long long v);
    // The shortest of 15 to 17 significant digits that reads back as v; JSON
    // has no infinity or NaN: null.
    json_writer& value(double v);
    // v rounded to `digits` significant digits (a level drawn, not kept).
    json_writer& rounded(double v, int digits);

    const std::string& text() const { return out_; }

private:
    std::string out_;
    std::vector<bool> has_items_;  // one per open object or array
    bool after_key_ = false;

    void item();  // the separator before an item, if any
    json_writer& raw(const std::string& token);
};

// Text as a JSON string, quotes included.
std::string json_string(const std::string& text);
// v as the writer writes it.
std::string json_number(double v);
