// glPushAttrib/glPopAttrib through the layer: a value of an attribute group
// changed between a push and a pop is put back by a pop of its groups (and of
// all of them), and kept by a pop of every other group. Each case runs on
// Mesa's own pipeline too, which checks the cases themselves: that the change
// shows in the probe's picture, and that OpenGL files the value under the bits
// the case names.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contexts.h"
#include "glff/glff.h"
#include "scenes.h"

namespace {

using namespace glff_scenes;

struct pipeline {
    const char* name;
    bool es3;
    void (*run)(int, bool, bool, unsigned);
    GLenum (*error)();
};
GLenum desktop_error() { return glGetError(); }
GLenum layer_error() { return glffGetError(); }
const pipeline kPipelines[] = {{"desktop", false, run_attribute_case_desktop, desktop_error},
                               {"layer", true, run_attribute_case_layer, layer_error}};

size_t pixels_apart(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n + (a.size() != b.size() ? 1 : 0);
}

std::string bits(unsigned mask) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%08X", mask);
    return s;
}

TEST(AttributeStack, APopPutsBackTheGroupsItWasPushedWithAndOnlyThose) {
    ASSERT_GT(attribute_case_count(), 0);
    for (const pipeline& p : kPipelines) {
        for (int i = 0; i < attribute_case_count(); ++i) {
            const std::string what = std::string(p.name) + ", " + attribute_case_name(i);
            egl_context context(p.es3);
            ASSERT_TRUE(context.ok()) << what << ": no context";
            if (p.es3) glff_reset();
            const auto picture = [&](bool change, bool push, unsigned mask) {
                p.run(i, change, push, mask);
                return read_frame();
            };
            const std::vector<unsigned char> before = picture(false, false, 0);
            const std::vector<unsigned char> changed = picture(true, false, 0);
            if (!p.es3 || attribute_case_drawn_by_layer(i)) {
                EXPECT_GT(pixels_apart(before, changed), 0u) << what << ": the change does not show";
            }

            const unsigned groups = attribute_case_groups(i);
            const unsigned skipped = p.es3 ? 0u : attribute_case_mesa_leaves(i);
            for (unsigned bit = 1; bit != 0; bit <<= 1) {
                if (!(groups & bit) || (skipped & bit)) continue;
                EXPECT_EQ(pixels_apart(picture(true, true, bit), before), 0u)
                    << what << ": not put back by a pop of " << bits(bit);
            }
            EXPECT_EQ(pixels_apart(picture(true, true, GL_ALL_ATTRIB_BITS), before), 0u)
                << what << ": not put back by a pop of every group";
            EXPECT_EQ(pixels_apart(picture(true, true, GL_ALL_ATTRIB_BITS & ~groups), changed), 0u)
                << what << ": put back by a pop of the other groups (" << bits(GL_ALL_ATTRIB_BITS & ~groups) << ")";
            EXPECT_EQ(p.error(), static_cast<GLenum>(GL_NO_ERROR)) << what;
        }
    }
}

}  // namespace
