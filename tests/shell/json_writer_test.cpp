// The JSON the page reads: strings escaped as JSON.parse wants them, numbers
// that read back exactly, objects and arrays with their separators.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "shell/json_writer.h"

namespace {

TEST(JsonWriterTest, StringsAreEscapedAsJsonReadsThem) {
    struct string_case {
        const char* what;
        std::string text, json;
    };
    const string_case cases[] = {
        {"empty", "", "\"\""},
        {"plain", "drop 1", "\"drop 1\""},
        {"quote and backslash", "say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"short forms", "a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
        {"other control characters", std::string("\x01\x1f", 2) + std::string(1, '\0') + "\x7f",
         "\"\\u0001\\u001f\\u0000\x7f\""},
        {"UTF-8 passed through", "caf\xc3\xa9 \xe2\x86\x97 \xf0\x9f\x8e\xb5", "\"caf\xc3\xa9 \xe2\x86\x97 \xf0\x9f\x8e\xb5\""},
        {"a stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"a sequence cut short before a quote", "\xc3\"", "\"\\ufffd\\\"\""},
        {"cut short at the end", "ok\xe2\x86", "\"ok\\ufffd\\ufffd\""},
        {"an overlong form", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"a surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    // Each case goes through both json_string and json_writer::value, which must give the same
    // text.
    for (const string_case& c : cases) {
        EXPECT_EQ(json_string(c.text), c.json) << c.what;
        json_writer w;
        w.value(c.text);
        EXPECT_EQ(w.text(), c.json) << c.what;
    }
}

TEST(JsonWriterTest, NumbersReadBackExactlyInTheShortestDigits) {
    struct number_case {
        double v;
        const char* json;  // null: only that it reads back
    };
    // A null expectation checks only the round trip, as for 1/60, 1/3, DBL_MAX, DBL_MIN and the
    // smallest subnormal 5e-324; 0.1 + 0.2 needs all seventeen digits, while 1e5 stays a plain
    // integer.
    const number_case cases[] = {
        {0.0, "0"},      {90.0, "90"},        {14.2, "14.2"},         {0.1, "0.1"},
        {-1.0, "-1"},    {1e5, "100000"},     {1.0 / 60.0, nullptr},  {1.0 / 3.0, nullptr},
        {0.1 + 0.2, "0.30000000000000004"},   {DBL_MAX, nullptr},     {DBL_MIN, nullptr},
        {5e-324, nullptr},
    };
    for (const number_case& c : cases) {
        const std::string text = json_number(c.v);
        if (c.json) {
            EXPECT_EQ(text, c.json);
        }
        // strtod must give back the very same double, not just a close one.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.v) << text;
    }
    // JSON has no infinity or NaN.
    EXPECT_EQ(json_number(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(json_number(-std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(json_number(std::nan("")), "null");
}

TEST(JsonWriterTest, ObjectsAndArraysNestWithTheirSeparators) {
    json_writer w;
    w.begin_object();
    // A 64-bit value is written in full: 1 << 40 gives 1099511627776, with no exponent.
    w.key("name").value("a \"b\"").key("n").value(3).key("big").value(1LL << 40).key("on").value(true);
    w.key("empty").begin_array().end_array();
    // rounded(0.123456, 4) gives 0.1235, and rounded(10.0, 4) drops its zeros to 10.
    w.key("levels").begin_array().rounded(0.123456, 4).rounded(10.0, 4).value(false).end_array();
    w.key("items").begin_array();
    // Separators go between siblings only, so an empty object or array is written as {} or [].
    w.begin_object().key("t").value(0.5).end_object();
    w.begin_object().end_object();
    w.end_array();
    w.end_object();
    EXPECT_EQ(w.text(),
              "{\"name\": \"a \\\"b\\\"\", \"n\": 3, \"big\": 1099511627776, \"on\": true, \"empty\": [], "
              "\"levels\": [0.1235, 10, false], \"items\": [{\"t\": 0.5}, {}]}");
    json_writer none;
    // A null C string is written as an empty string, and a rounded NaN is written as null.
    none.begin_array().value(static_cast<const char*>(nullptr)).rounded(std::nan(""), 4).end_array();
    EXPECT_EQ(none.text(), "[\"\", null]");
}

}  // namespace
