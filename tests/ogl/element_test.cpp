// Vertex elements: attribute conversions, vertex records, the compile trim,
// drawing into the offscreen framebuffer and the render state it sets.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ogl/element.h"
#include "ogl/texture.h"
#include "support/gl_context.h"

namespace {

using vertex_record = OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F;

// The record of vertex i of a compiled element.
vertex_record compiled_vertex(const ogl_element& e, int i) {
    // A record is 15 floats (4 texture, 4 colour, 3 normal and 4 position), so vertex i starts at
    // array + 15 * i. memcpy copies it out whole into the record type.
    vertex_record v;
    std::memcpy(&v, e.array + 15 * i, sizeof v);
    return v;
}

// Compares the first want.size() floats only, so three-float normals and four-float colours both
// fit; got must hold at least that many.
void expect_floats(const float* got, std::vector<float> want, const char* what) {
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << what << " component " << i;
}

// ---- attribute forms -------------------------------------------------------

enum field { TEX, COL, NORM, POS };

// One conversion call: its name, the call on an element, which field of the current record it
// writes and the floats expected there.
struct attribute_case {
    const char* form;
    std::function<void(ogl_element&)> call;
    field target;
    std::vector<float> want;
};

// Maps a field tag to its array in a record; anything not TEX, COL or NORM gives the position.
const float* field_of(const vertex_record& r, field f) {
    switch (f) {
        case TEX: return r.tex;
        case COL: return r.col;
        case NORM: return r.norm;
        default: return r.pos;
    }
}

TEST(ElementAttributes, FormsFollowTheOpenGLConversionRules) {
    // Inputs sit at the extremes of each type so the expected floats can be written exactly.
    const GLbyte b3[] = {127, -128, 0};
    const GLshort s4[] = {-2, 3, 5, 7};
    const GLint i3[] = {2147483647, -2147483647 - 1, 0};
    const GLubyte ub4[] = {0, 51, 255, 102};
    const GLushort us3[] = {65535, 0, 13107};
    const GLuint ui4[] = {4294967295u, 0u, 858993459u, 0u};
    const GLdouble d4[] = {0.25, -1.5, 3.0, 2.0};
    const GLfloat f2[] = {6.5f, -0.5f};
    // 858993459 / 4294967295 is exactly 0.2, as are 51 / 255 and 13107 / 65535. The signed rule
    // maps 127 to 255 / 255 = 1, -128 to -1 and 0 to 1 / 255, so a signed zero never comes out as
    // 0. normal3sv reads three of s4, so -2 gives (2 * -2 + 1) / 65535 = -3 / 65535. For vertex3iv
    // the literal 2147483647.0f rounds to 2^31, as the conversion does.
    const std::vector<attribute_case> cases = {
        // Colours: unsigned k / (2^bits - 1), signed (2k + 1) / (2^bits - 1), alpha 1 for three.
        {"color3ub", [](ogl_element& e) { e.color3ub(255, 0, 128); }, COL, {1.0f, 0.0f, 128.0f / 255.0f, 1.0f}},
        {"color4ubv", [&](ogl_element& e) { e.color4ubv(ub4); }, COL, {0.0f, 0.2f, 1.0f, 0.4f}},
        {"color3usv", [&](ogl_element& e) { e.color3usv(us3); }, COL, {1.0f, 0.0f, 0.2f, 1.0f}},
        {"color4uiv", [&](ogl_element& e) { e.color4uiv(ui4); }, COL, {1.0f, 0.0f, 0.2f, 0.0f}},
        {"color4b", [](ogl_element& e) { e.color4b(127, -128, 0, -1); }, COL,
         {1.0f, -1.0f, 1.0f / 255.0f, -1.0f / 255.0f}},
        {"color3s", [](ogl_element& e) { e.color3s(32767, -32768, 0); }, COL, {1.0f, -1.0f, 1.0f / 65535.0f, 1.0f}},
        {"color3i", [](ogl_element& e) { e.color3i(2147483647, -2147483647 - 1, 0); }, COL,
         {1.0f, -1.0f, static_cast<float>(1.0 / 4294967295.0), 1.0f}},
        {"color3f unclamped", [](ogl_element& e) { e.color3f(2.0f, -0.5f, 0.5f); }, COL, {2.0f, -0.5f, 0.5f, 1.0f}},
        {"color4dv", [&](ogl_element& e) { e.color4dv(d4); }, COL, {0.25f, -1.5f, 3.0f, 2.0f}},
        // Normals: signed rule, floats unchanged.
        {"normal3b", [](ogl_element& e) { e.normal3b(127, -128, 0); }, NORM, {1.0f, -1.0f, 1.0f / 255.0f}},
        {"normal3bv", [&](ogl_element& e) { e.normal3bv(b3); }, NORM, {1.0f, -1.0f, 1.0f / 255.0f}},
        {"normal3sv", [&](ogl_element& e) { e.normal3sv(s4); }, NORM,
         {-3.0f / 65535.0f, 7.0f / 65535.0f, 11.0f / 65535.0f}},
        {"normal3iv", [&](ogl_element& e) { e.normal3iv(i3); }, NORM,
         {1.0f, -1.0f, static_cast<float>(1.0 / 4294967295.0)}},
        {"normal3d", [](ogl_element& e) { e.normal3d(0.0, -1.0, 0.5); }, NORM, {0.0f, -1.0f, 0.5f}},
        // Texture coordinates: no scaling; t = r = 0 and q = 1 where missing.
        {"tex_coord1s", [](ogl_element& e) { e.tex_coord1s(7); }, TEX, {7.0f, 0.0f, 0.0f, 1.0f}},
        {"tex_coord2i", [](ogl_element& e) { e.tex_coord2i(-3, 40000); }, TEX, {-3.0f, 40000.0f, 0.0f, 1.0f}},
        {"tex_coord2fv", [&](ogl_element& e) { e.tex_coord2fv(f2); }, TEX, {6.5f, -0.5f, 0.0f, 1.0f}},
        {"tex_coord3d", [](ogl_element& e) { e.tex_coord3d(0.5, 0.25, 2.0); }, TEX, {0.5f, 0.25f, 2.0f, 1.0f}},
        {"tex_coord4sv", [&](ogl_element& e) { e.tex_coord4sv(s4); }, TEX, {-2.0f, 3.0f, 5.0f, 7.0f}},
        {"tex_coord4dv", [&](ogl_element& e) { e.tex_coord4dv(d4); }, TEX, {0.25f, -1.5f, 3.0f, 2.0f}},
        // Positions: no scaling; z = 0 and w = 1 where missing.
        {"vertex2i", [](ogl_element& e) { e.vertex2i(4, 5); }, POS, {4.0f, 5.0f, 0.0f, 1.0f}},
        {"vertex2fv", [&](ogl_element& e) { e.vertex2fv(f2); }, POS, {6.5f, -0.5f, 0.0f, 1.0f}},
        {"vertex3s", [](ogl_element& e) { e.vertex3s(-1, 2, 300); }, POS, {-1.0f, 2.0f, 300.0f, 1.0f}},
        {"vertex3iv", [&](ogl_element& e) { e.vertex3iv(i3); }, POS, {2147483647.0f, -2147483648.0f, 0.0f, 1.0f}},
        {"vertex4d", [](ogl_element& e) { e.vertex4d(1.0, 2.0, 3.0, 0.5); }, POS, {1.0f, 2.0f, 3.0f, 0.5f}},
        {"vertex4sv", [&](ogl_element& e) { e.vertex4sv(s4); }, POS, {-2.0f, 3.0f, 5.0f, 7.0f}},
    };
    for (const auto& c : cases) {
        // A new element per case, so earlier calls leave nothing behind.
        ogl_points e;
        // Something in every component first, so that "missing" values must be written.
        e.tex_coord4f(9, 9, 9, 9);
        e.color4f(9, 9, 9, 9);
        e.normal3f(9, 9, 9);
        // No call sets the position without adding a vertex, so it is filled directly.
        std::fill(std::begin(e.current.pos), std::end(e.current.pos), 9.0f);
        c.call(e);
        expect_floats(field_of(e.current, c.target), c.want, c.form);
        // Only position calls add a vertex, and that vertex carries the position just written.
        if (c.target == POS) {
            ASSERT_EQ(e.count, 1) << c.form << " appends one vertex";
            // tail is the node just appended, and its record matches the current position.
            expect_floats(field_of(e.tail->value, POS), c.want, c.form);
        } else {
            EXPECT_EQ(e.count, 0) << c.form << " adds no vertex";
        }
    }
}

TEST(ElementAttributes, FirstVertexOfAFreshElementCarriesTheDefaults) {
    ogl_triangles e;
    e.begin();
    e.vertex3f(1, 2, 3);
    ASSERT_EQ(e.count, 1);
    // After one vertex the cursor already points at the list's last node.
    EXPECT_EQ(e.cursor, e.tail);
    // Attributes never set keep the defaults: texture (0, 0, 0, 1), white colour and normal (0, 0,
    // 1).
    const vertex_record& v = e.tail->value;
    expect_floats(v.tex, {0, 0, 0, 1}, "tex");
    expect_floats(v.col, {1, 1, 1, 1}, "col");
    expect_floats(v.norm, {0, 0, 1}, "norm");
    expect_floats(v.pos, {1, 2, 3, 1}, "pos");
}

TEST(ElementAttributes, EachVertexKeepsTheAttributesCurrentWhenItWasAdded) {
    ogl_lines e;
    e.color3f(1, 0, 0);
    e.vertex2f(0, 0);
    e.color3f(0, 1, 0);
    e.tex_coord2f(0.5f, 0.5f);
    e.vertex2f(1, 1);
    // compile copies the pending vertices into the array; each record already holds the colour and
    // texture coordinates current when it was added.
    e.compile();
    ASSERT_EQ(e.array_count, 2);
    expect_floats(compiled_vertex(e, 0).col, {1, 0, 0, 1}, "first colour");
    expect_floats(compiled_vertex(e, 0).tex, {0, 0, 0, 1}, "first tex");
    expect_floats(compiled_vertex(e, 1).col, {0, 1, 0, 1}, "second colour");
    expect_floats(compiled_vertex(e, 1).tex, {0.5f, 0.5f, 0, 1}, "second tex");
    // Current attributes persist across the compile.
    expect_floats(e.current.col, {0, 1, 0, 1}, "current colour");
}

// ---- compile ---------------------------------------------------------------

std::unique_ptr<ogl_element> make_primitive(const char* name) {
// Expands once per entry of the OGL_PRIMITIVES list, comparing name with the class name as a
// string. The minimum, step and mode arguments go unused here, and an unknown name falls through
// to nullptr.
#define OGL_MAKE(NAME, MIN, STEP, MODE) \
    if (std::strcmp(name, #NAME) == 0) return std::make_unique<NAME>();
    OGL_PRIMITIVES(OGL_MAKE)
#undef OGL_MAKE
    return nullptr;
}

// Vertex i gets x = first + i, so the survivors can be checked for order.
void add_vertices(ogl_element& e, int n, float first = 0.0f) {
    for (int i = 0; i < n; ++i) e.vertex2f(first + static_cast<float>(i), 0.0f);
}

TEST(ElementCompile, TrimsAnIncompleteLastPrimitiveOrEverythingBelowTheMinimum) {
    struct trim_case {
        const char* primitive;
        int given;
        int kept;
    };
    // ogl_triangles keeps whole groups of three, so 7 and 8 both keep 6; ogl_quads keeps whole
    // groups of four. ogl_quad_strip keeps four and then pairs: 5 keeps 4 and 7 keeps 6. A strip,
    // fan or polygon keeps everything once past its minimum. Fewer than the minimum leaves
    // nothing, as with line_strip 1 or polygon 2.
    const trim_case cases[] = {
        {"ogl_points", 1, 1},         {"ogl_points", 0, 0},          {"ogl_line_strip", 1, 0},
        {"ogl_line_strip", 5, 5},     {"ogl_line_loop", 2, 2},       {"ogl_lines", 3, 2},
        {"ogl_lines", 4, 4},          {"ogl_polygon", 2, 0},         {"ogl_polygon", 5, 5},
        {"ogl_triangle_strip", 4, 4}, {"ogl_triangle_fan", 2, 0},    {"ogl_triangles", 2, 0},
        {"ogl_triangles", 7, 6},      {"ogl_triangles", 8, 6},       {"ogl_triangles", 9, 9},
        {"ogl_quad_strip", 3, 0},     {"ogl_quad_strip", 5, 4},      {"ogl_quad_strip", 7, 6},
        {"ogl_quads", 3, 0},          {"ogl_quads", 5, 4},           {"ogl_quads", 8, 8},
    };
    for (const auto& c : cases) {
        auto e = make_primitive(c.primitive);
        ASSERT_TRUE(e) << c.primitive;
        add_vertices(*e, c.given);
        e->compile();
        SCOPED_TRACE(std::string(c.primitive) + " given " + std::to_string(c.given));
        EXPECT_EQ(e->array_count, c.kept);
        // compile empties the pending list in every case, whether or not anything was kept.
        EXPECT_EQ(e->open_vertices, 0);
        EXPECT_EQ(e->count, 0);
        EXPECT_EQ(e->head, nullptr);
        EXPECT_EQ(e->tail, nullptr);
        EXPECT_EQ(e->cursor, nullptr);
        if (c.kept == 0) {
            // With nothing kept, a first compile leaves no array at all.
            EXPECT_EQ(e->array, nullptr);
            continue;
        }
        // The first vertices survive, in order.
        for (int i = 0; i < c.kept; ++i) EXPECT_FLOAT_EQ(compiled_vertex(*e, i).pos[0], static_cast<float>(i));
    }
}

TEST(ElementCompile, ASecondCompileReplacesTheArrayWithTheNewBatchOnly) {
    ogl_triangles e;
    add_vertices(e, 4, 0.0f);  // keeps 3
    e.compile();
    ASSERT_EQ(e.array_count, 3);
    add_vertices(e, 7, 100.0f);  // trimmed by its own count: keeps 6
    e.compile();
    // The array holds only the second batch; the first compile's three vertices are gone.
    ASSERT_EQ(e.array_count, 6);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(compiled_vertex(e, i).pos[0], 100.0f + static_cast<float>(i));
}

TEST(ElementCompile, CompilingTooFewKeepsThePreviousArrayAndForgetsTheOpenCount) {
    ogl_triangles e;
    add_vertices(e, 3, 0.0f);
    e.compile();
    // The pointer is kept so the test can see that a compile with too few vertices neither frees
    // nor reallocates the array.
    const float* first = e.array;
    add_vertices(e, 2, 50.0f);  // below the minimum: discarded
    e.compile();
    EXPECT_EQ(e.array, first);
    EXPECT_EQ(e.array_count, 3);
    // The two short vertices leave the pending list even though the array stays.
    EXPECT_EQ(e.count, 0);
    // The two discarded vertices must not count against the next batch.
    add_vertices(e, 3, 10.0f);
    e.compile();
    ASSERT_EQ(e.array_count, 3);
    EXPECT_FLOAT_EQ(compiled_vertex(e, 0).pos[0], 10.0f);
}

// ---- materials -------------------------------------------------------------

TEST(ElementMaterials, SetMaterialCopiesEverythingAndNullRestoresDefaultsKeepingTheName) {
    ogl_texture texture;
    ogl_material m;
    m.set_name("Red");
    set_ambient(&m, 0.1f, 0.2f, 0.3f, 0.4f);
    set_diffuse(&m, 1.0f, 0.0f, 0.0f);
    set_specular(&m, 0.5f, 0.5f, 0.5f);
    set_emission(&m, 0.0f, 0.0f, 1.0f);
    set_shininess(&m, 20.0f);
    m.texture = &texture;

    ogl_quads e;
    // set_front_material copies the material into the element's own front record, name included.
    e.set_front_material(&m);
    // Renaming the source afterwards shows the copy is independent.
    m.set_name("changed afterwards");
    EXPECT_TRUE(e.front_material.name == "Red");
    EXPECT_NE(e.front_material.name.text, m.name.text) << "the element owns its own name";
    expect_floats(e.front_material.ambient, {0.1f, 0.2f, 0.3f, 0.4f}, "ambient");
    // The three-argument diffuse setter gave alpha 1.
    expect_floats(e.front_material.diffuse, {1, 0, 0, 1}, "diffuse");
    EXPECT_FLOAT_EQ(e.front_material.shininess, 20.0f);
    EXPECT_EQ(e.front_material.texture, &texture);
    EXPECT_EQ(e.back_material.texture, nullptr) << "the back record is separate";

    e.set_back_material(&m);
    // Null resets the front record to OpenGL's default material values but keeps its name.
    e.set_front_material(nullptr);
    EXPECT_TRUE(e.front_material.name == "Red");
    expect_floats(e.front_material.ambient, {0.2f, 0.2f, 0.2f, 1}, "default ambient");
    expect_floats(e.front_material.diffuse, {0.8f, 0.8f, 0.8f, 1}, "default diffuse");
    expect_floats(e.front_material.specular, {0, 0, 0, 1}, "default specular");
    expect_floats(e.front_material.emission, {0, 0, 0, 1}, "default emission");
    EXPECT_FLOAT_EQ(e.front_material.shininess, 0.0f);
    EXPECT_EQ(e.front_material.texture, nullptr);
    EXPECT_EQ(e.back_material.texture, &texture) << "null on the front leaves the back alone";
}

TEST(ElementMaterials, FaceSettersReachTheirFacesOnly) {
    const float rgb[3] = {0.1f, 0.2f, 0.3f};
    const float rgba[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    struct face_case {
        const char* setter;
        std::function<void(ogl_element&)> call;
        // The captureless lambdas below convert to this function pointer; each returns the first
        // float of one material component.
        float* (*component)(ogl_material&);
        bool front, back;
        std::vector<float> want;
    };
    auto amb = [](ogl_material& m) { return m.ambient; };
    auto dif = [](ogl_material& m) { return m.diffuse; };
    auto spe = [](ogl_material& m) { return m.specular; };
    auto emi = [](ogl_material& m) { return m.emission; };
    auto shi = [](ogl_material& m) { return &m.shininess; };
    const std::vector<face_case> cases = {
        {"front_ambient", [](ogl_element& e) { e.front_ambient(0.1f, 0.2f, 0.3f); }, amb, true, false, {0.1f, 0.2f, 0.3f, 1}},
        {"back_diffuse", [](ogl_element& e) { e.back_diffuse(0.1f, 0.2f, 0.3f, 0.5f); }, dif, false, true, {0.1f, 0.2f, 0.3f, 0.5f}},
        {"front_and_back_specular3fv", [&](ogl_element& e) { e.front_and_back_specular3fv(rgb); }, spe, true, true, {0.1f, 0.2f, 0.3f, 1}},
        {"back_emission4fv", [&](ogl_element& e) { e.back_emission4fv(rgba); }, emi, false, true, {0.4f, 0.5f, 0.6f, 0.7f}},
        {"front_emission3fv", [&](ogl_element& e) { e.front_emission3fv(rgb); }, emi, true, false, {0.1f, 0.2f, 0.3f, 1}},
        {"front_and_back_ambient", [](ogl_element& e) { e.front_and_back_ambient(1, 0, 1, 0); }, amb, true, true, {1, 0, 1, 0}},
        {"front_diffuse4fv", [&](ogl_element& e) { e.front_diffuse4fv(rgba); }, dif, true, false, {0.4f, 0.5f, 0.6f, 0.7f}},
        {"front_shininess", [](ogl_element& e) { e.front_shininess(12); }, shi, true, false, {12}},
        {"back_shininess", [](ogl_element& e) { e.back_shininess(13); }, shi, false, true, {13}},
        {"front_and_back_shininess", [](ogl_element& e) { e.front_and_back_shininess(14); }, shi, true, true, {14}},
    };
    for (const auto& c : cases) {
        ogl_triangles e;
        // A fresh material supplies the values the other face must still hold.
        ogl_material defaults;
        c.call(e);
        const float* untouched = c.component(defaults);
        // An untouched face is compared with the defaults over the same number of floats, which is
        // one for shininess.
        expect_floats(c.component(e.front_material), c.front ? c.want : std::vector<float>(untouched, untouched + c.want.size()),
                      (std::string(c.setter) + " front").c_str());
        expect_floats(c.component(e.back_material), c.back ? c.want : std::vector<float>(untouched, untouched + c.want.size()),
                      (std::string(c.setter) + " back").c_str());
    }
}

// ---- OpenGL ----------------------------------------------------------------

class ElementGL : public test_support::GLTest {
protected:
    // Reads one integer state value.
    GLint get_int(GLenum what) {
        GLint v = 0;
        glGetIntegerv(what, &v);
        return v;
    }
    // RGBA of pixel (x, y), bottom row first.
    std::vector<int> pixel(const std::vector<unsigned char>& px, int x, int y) {
        // Four bytes per pixel and width() pixels per row; rows count from the bottom, as
        // read_pixels returns them.
        const size_t i = (static_cast<size_t>(y) * width() + x) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
};

TEST_F(ElementGL, ApplyStateSetsTheElementsStateBothWays) {
    struct state_case {
        GLenum shade, depth_func;
        bool depth, blend;
        GLenum src, dst;
    };
    // The first case enables depth test and blending, the second disables both as the element
    // defaults do, and the third mixes them.
    const state_case cases[] = {
        {GL_FLAT, GL_LEQUAL, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {GL_SMOOTH, GL_LESS, false, false, GL_ONE, GL_ZERO},  // the defaults
        {GL_FLAT, GL_ALWAYS, true, false, GL_ONE, GL_ONE},
    };
    for (const auto& c : cases) {
        // Start from the opposite of what the case wants.
        glShadeModel(c.shade == GL_FLAT ? GL_SMOOTH : GL_FLAT);
        glDepthFunc(GL_GREATER);
        if (c.depth) glDisable(GL_DEPTH_TEST); else glEnable(GL_DEPTH_TEST);
        if (c.blend) glDisable(GL_BLEND); else glEnable(GL_BLEND);
        // A blend function that no case uses, so each case's own pair has to be written.
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);

        ogl_triangles e;
        e.shade_model = c.shade;
        e.depth_func = c.depth_func;
        e.depth_test = c.depth;
        e.blend = c.blend;
        e.blend_src = c.src;
        e.blend_dst = c.dst;
        e.apply_state();
        EXPECT_EQ(get_int(GL_SHADE_MODEL), static_cast<GLint>(c.shade));
        EXPECT_EQ(get_int(GL_DEPTH_FUNC), static_cast<GLint>(c.depth_func));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depth ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(get_int(GL_BLEND_SRC), static_cast<GLint>(c.src));
        EXPECT_EQ(get_int(GL_BLEND_DST), static_cast<GLint>(c.dst));
    }
    // None of the calls raised a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ElementGL, DrawLightsThePixelsOfItsPrimitivesInItsColours) {
    // Left half red (two triangles), right half untouched.
    ogl_triangles left;
    // The colour is set once, and every following vertex carries it.
    left.color3ub(255, 0, 0);
    left.vertex2f(-1, -1);
    left.vertex2f(0, -1);
    left.vertex2f(0, 1);
    left.vertex2f(-1, -1);
    left.vertex2f(0, 1);
    left.vertex2f(-1, 1);
    left.vertex2f(5, 5);  // incomplete: trimmed
    left.compile();
    // Six of the seven vertices are kept: two whole triangles.
    ASSERT_EQ(left.array_count, 6);
    left.draw();

    // A quad over the top right quarter in green.
    ogl_quads corner;
    corner.color4f(0, 1, 0, 1);
    corner.vertex2f(0.5f, 0.5f);
    corner.vertex2f(1, 0.5f);
    corner.vertex2f(1, 1);
    corner.vertex2f(0.5f, 1);
    corner.compile();
    corner.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const auto px = read_pixels();
    // The probes land in the red left half, in the right half outside the quad where it stays
    // black, and inside the green corner.
    EXPECT_EQ(pixel(px, 4, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(px, 28, 60), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(px, 40, 10), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(px, 60, 60), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(px, 40, 40), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(ElementGL, DrawAppliesTheFrontMaterialOnlyAndDecidesTexturing) {
    const float back_before[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    // A distinct back diffuse set before drawing, so any write to the back face by draw would
    // show.
    glMaterialfv(GL_BACK, GL_DIFFUSE, back_before);
    // Texturing starts enabled, so draw must turn it off when the front material has no texture.
    glEnable(GL_TEXTURE_2D);

    ogl_triangles e;
    e.front_diffuse(0.1f, 0.2f, 0.3f, 0.4f);
    e.front_shininess(32.0f);
    // This goes into the element's back record only; draw is expected not to load it.
    e.back_diffuse(1.0f, 0.0f, 0.0f);
    add_vertices(e, 3);
    e.compile();
    e.draw();

    float got[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, got);
    expect_floats(got, {0.1f, 0.2f, 0.3f, 0.4f}, "front diffuse");
    glGetMaterialfv(GL_FRONT, GL_SHININESS, got);
    EXPECT_FLOAT_EQ(got[0], 32.0f);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, got);
    expect_floats(got, {0.3f, 0.3f, 0.3f, 1.0f}, "back diffuse untouched");
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE) << "no texture: texturing off";

    // With a texture on the front material, texturing is switched on.
    ogl_texture texture;  // no file name: binds nothing, reads nothing
    e.front_material.texture = &texture;
    e.draw();
    // A front texture turns texturing on.
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_TRUE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ElementGL, DrawingAnEmptyElementSetsStateAndDrawsNothing) {
    // Non-default blend and shade state that the element's defaults must overwrite.
    glEnable(GL_BLEND);
    glShadeModel(GL_FLAT);
    ogl_quads e;
    // Three vertices are below the ogl_quads minimum, so compile keeps none.
    add_vertices(e, 3);
    e.compile();
    ASSERT_EQ(e.array_count, 0);
    // An empty element still applies its state when drawn and raises no GL error.
    e.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The element defaults, blending off and smooth shading, are now in place.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(get_int(GL_SHADE_MODEL), GL_SMOOTH);
    const auto px = read_pixels();
    // Every pixel keeps zero red, green and blue.
    for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i] + px[i + 1] + px[i + 2], 0) << "pixel " << i / 4;
}

}  // namespace
