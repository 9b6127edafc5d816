// Owned strings and named entities: "no text" versus "", equality, assignment.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "scene/ogl_string.h"

namespace {

struct equality_case {
    const char* a;
    const char* b;
    bool equal;
};

// Null equals only null, and "" is text, not null. Comparison is case-sensitive, and a prefix is
// never equal.
const equality_case kEquality[] = {
    {nullptr, nullptr, true},  {nullptr, "", false},   {"", nullptr, false},   {"", "", true},
    {"abc", "abc", true},      {"abc", "abd", false},  {"abc", "ab", false},   {"ab", "abc", false},
    {"Camera01", "camera01", false}, {"x", nullptr, false},
};

TEST(OglString, Equality) {
    for (const equality_case& c : kEquality) {
        SCOPED_TRACE(std::string(c.a ? c.a : "<null>") + " vs " + (c.b ? c.b : "<null>"));
        ogl_string a(c.a), b(c.b);
        // Each pair is compared both against the raw text and against another string.
        EXPECT_EQ(a == c.b, c.equal) << "string == text";
        EXPECT_EQ(a == b, c.equal) << "string == string";
        EXPECT_EQ(a != b, !c.equal);
    }
}

TEST(OglString, AssignKeepsNoTextApartFromEmpty) {
    ogl_string s;
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.length, 0);

    // Assigning "" allocates a terminator, keeping "empty" apart from "no text".
    s.assign("");
    ASSERT_NE(s.text, nullptr);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.text[0], '\0');

    s.assign("hello");
    EXPECT_STREQ(s.text, "hello");
    EXPECT_EQ(s.length, 5);

    s.assign(nullptr);
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.length, 0);
}

// The source points into the string's own buffer, even into its middle (text + 6 is "3ds"). assign
// must read it before releasing the buffer. Self-assignment keeps the text.
TEST(OglString, AssignFromItsOwnText) {
    ogl_string s("scene.3ds");
    s.assign(s.text);
    EXPECT_STREQ(s.text, "scene.3ds");
    s.assign(s.text + 6);
    EXPECT_STREQ(s.text, "3ds");
    EXPECT_EQ(s.length, 3);
    const ogl_string& self = s;
    s = self;
    EXPECT_STREQ(s.text, "3ds");
}

// A copy has its own buffer, so reassigning the source leaves it unchanged. Copying no-text gives
// no-text.
TEST(OglString, CopiesOwnTheirText) {
    ogl_string a("light");
    ogl_string b(a);
    ASSERT_NE(b.text, a.text);
    EXPECT_STREQ(b.text, "light");
    a.assign("other");
    EXPECT_STREQ(b.text, "light");

    ogl_string none;
    ogl_string none_copy(none);
    EXPECT_EQ(none_copy.text, nullptr);
    b = none;
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.length, 0);
}

// No text prints "(null)"; empty text prints nothing.
TEST(OglString, LogFormWritesNullForNoText) {
    std::ostringstream out;
    out << ogl_string() << '|' << ogl_string("") << '|' << ogl_string("Box01");
    EXPECT_EQ(out.str(), "(null)||Box01");
}

TEST(OglEntity, NameAndDescription) {
    // Null name and description stay null rather than becoming "".
    ogl_entity e(nullptr, nullptr);
    EXPECT_EQ(e.get_name(), nullptr);
    EXPECT_EQ(e.get_description(), nullptr);

    ogl_entity f("Omni01", "a light");
    EXPECT_STREQ(f.get_name(), "Omni01");
    EXPECT_STREQ(f.get_description(), "a light");
    EXPECT_TRUE(f.name == "Omni01");
    f.set_name(nullptr);
    f.set_description("");
    EXPECT_EQ(f.get_name(), nullptr);
    ASSERT_NE(f.get_description(), nullptr);
    EXPECT_EQ(f.description.length, 0);
}

}  // namespace
