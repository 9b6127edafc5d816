// The mesh import: flat normals, texture coordinates per vertex, one element
// per face material group plus the rest, and faces or counts that lie.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "reader_support.h"
#include "scene_fixtures.h"
#include "tools/generators/scene3ds/chunk_writer.h"

namespace {

using namespace reader_support;
using namespace scene3ds;

// Looks the object up by name and returns its elements in list order. A missing object yields an
// empty vector, so callers' size assertions fail cleanly instead of dereferencing null.
std::vector<ogl_element*> elements_of(ogl_scene* s, const char* name) {
    ogl_object* o = s->find_object(name);
    return o ? items(o->elements) : std::vector<ogl_element*>{};
}

// Checks one vertex against the 15-float layout of a compiled element: texture (u, v) at 0 and 1,
// colour at 4 to 7, normal at 8 to 10 and position at 11 to 13. Floats 2, 3 and 14 are not
// checked.
void expect_vertex(const ogl_element* e, int v, std::vector<float> tex, std::vector<float> norm,
                   std::vector<float> pos, const char* what) {
    // Asserting first keeps vertex() from reading past the element's array when a case produced
    // too few vertices.
    ASSERT_LT(v, e->array_count) << what;
    const float* p = vertex(e, v);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(p[i], tex[i]) << what << " tex " << i;
    // Every imported vertex is expected to carry white, whatever its material.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p[4 + i], 1.0f) << what << " colour " << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p[8 + i], norm[i]) << what << " normal " << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p[11 + i], pos[i]) << what << " position " << i;
}

TEST(MeshImport, OneElementPerGroupThenTheRest) {
    const read_result r = read_bytes(fixtures3ds::test_scene());
    ASSERT_TRUE(r.scene);
    const auto e = elements_of(r.scene.get(), "Box01");
    // There is one element for "Wood", one for "Nowhere" and one for the faces that no group
    // names.
    ASSERT_EQ(e.size(), 3u);
    // Each face gets its own three vertices, so six faces give 6 × 3 = 18 and the rest (four
    // faces) give 12.
    EXPECT_EQ(e[0]->array_count, 18);  // "Wood": faces 0..5
    EXPECT_EQ(e[1]->array_count, 6);   // "Nowhere": faces 6, 7
    EXPECT_EQ(e[2]->array_count, 12);  // the rest: faces 8..11
    ogl_material* wood = r.scene->find_material("Wood");
    EXPECT_EQ(e[0]->front_material.name, "Wood");
    // The element holds the scene material's values, checked here through the green diffuse
    // channel and the texture.
    EXPECT_FLOAT_EQ(e[0]->front_material.diffuse[1], wood->diffuse[1]);
    EXPECT_EQ(e[0]->front_material.texture, wood->texture);
    for (int i : {1, 2}) {
        // "Nowhere" names no material block in the fixture, so it falls back to the same default
        // as the group-less faces.
        EXPECT_FLOAT_EQ(e[i]->front_material.diffuse[0], 0.8f) << i;  // the default material
        EXPECT_FALSE(e[i]->front_material.texture) << i;
    }
    for (ogl_element* el : e) {
        EXPECT_TRUE(el->depth_test);
        EXPECT_EQ(el->depth_func, static_cast<GLenum>(GL_LESS));
    }
    // Face 0 (0, 2, 1) faces -z; face 2 (4, 5, 6) faces +z, its corner 1 is
    // vertex 5 with the sixth (u, v) pair.
    expect_vertex(e[0], 0, {0, 1}, {0, 0, -1}, {0, 0, 0}, "face 0 corner 0");
    // Face 0 is (0, 2, 1), and its corner 1 is vertex 2 at (1, 1, 0) with uv pair 2 = (0.125 × 2,
    // 1 − 0.0625 × 2) = (0.25, 0.875). Its edges (1, 1, 0) × (1, 0, 0) give (0, 0, −1).
    expect_vertex(e[0], 1, {0.25f, 0.875f}, {0, 0, -1}, {1, 1, 0}, "face 0 corner 1");
    // Element vertex 7 is the second corner of the third face. That is vertex 5 at (1, 0, 1), with
    // uv (0.125 × 5, 1 − 0.0625 × 5) = (0.625, 0.6875).
    expect_vertex(e[0], 7, {0.625f, 0.6875f}, {0, 0, 1}, {1, 0, 1}, "face 2 corner 1");
    // The rest starts at face 8 (2, 3, 7). Its edges (−1, 0, 0) × (−1, 0, 1) give (0, 1, 0).
    expect_vertex(e[2], 0, {0.25f, 0.875f}, {0, 1, 0}, {1, 1, 0}, "face 8 corner 0");

    // Without texture coordinates every corner has (0, 0); one group-less element.
    const auto tri = elements_of(r.scene.get(), "Tri");
    // "Tri" has no groups, so all of its faces go to a single element.
    ASSERT_EQ(tri.size(), 1u);
    // Face (0, 1, 2) winds counter-clockwise in the z = 0 plane, so its normal is +z.
    expect_vertex(tri[0], 2, {0, 0}, {0, 0, 1}, {0, 1, 0}, "triangle corner 2");
}

// A right triangle in the z = 0 plane; its valid vertex indices are 0 to 2.
const std::vector<vec3> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The mesh file: a material "Red", an object "M" with the given mesh chunk.
std::string mesh_file(chunk mesh) {
    // "Red" is defined here, so groups naming it find a material. "Blue" has no block of its own.
    chunk editor(ID_EDITOR);
    editor.add(material({"Red", {1, 0, 0}, {200, 0, 0}, {0, 0, 0}, -1, ""}));
    editor.add(object("M").add(std::move(mesh)));
    return chunk(ID_MAIN).add(std::move(editor)).bytes();
}

chunk mesh_of(chunk vertices, chunk faces) { return chunk(ID_TRIANGLE_MESH).add(std::move(vertices)).add(std::move(faces)); }

chunk faces_of(std::vector<face> f, std::vector<face_group> groups = {}) { return face_list(f, groups); }

// Each case builds a mesh, some of them malformed, and checks the element sizes and a log excerpt.
// A face that uses a vertex index at or past the vertex count is skipped. A group index at or past
// the face count is skipped. Counts in headers larger than the data that follows are expected to
// skip the missing records. A face named by two groups is copied into both elements. A mesh
// without usable vertices or faces leaves no object "M".
TEST(MeshImport, ElementsAndSkippedFaces) {
    struct {
        const char* what;
        chunk mesh;
        std::vector<int> vertices;  // array_count of each element
        const char* log;            // text the log must hold
    } cases[] = {
        {"no groups", mesh_of(vertex_list(three), faces_of({{0, 1, 2}, {2, 1, 0}})), {6},
         "\"M\" A mesh. (3 vertices, 2 faces)\n"},
        {"every face in a group", mesh_of(vertex_list(three), faces_of({{0, 1, 2}, {2, 1, 0}}, {{"Red", {1, 0}}})),
         {6}, "    Materials: Red (2), \n"},
        {"a face in two groups", mesh_of(vertex_list(three), faces_of({{0, 1, 2}}, {{"Red", {0}}, {"Blue", {0}}})),
         {3, 3}, "    Materials: Red (1), Blue (1), \n"},
        {"vertex index outside", mesh_of(vertex_list(three), faces_of({{0, 1, 3}, {0, 1, 2}})), {3},
         "(3 vertices, 2 faces)\n    Faces skipped: 1\n"},
        {"group index outside", mesh_of(vertex_list(three), faces_of({{0, 1, 2}}, {{"Red", {0, 1, 65535}}})), {3},
         "    Group face indices skipped: 2\n"},
        {"group names a skipped face", mesh_of(vertex_list(three), faces_of({{0, 1, 9}, {0, 1, 2}}, {{"Red", {0}}})),
         {3}, "    Materials: Red (1), \n    Faces skipped: 1\n"},
        {"vertex count lies",
         mesh_of(chunk(ID_VERTEX_LIST).u16(40).vec({0, 0, 0}).vec({1, 0, 0}).vec({0, 1, 0}),
                 faces_of({{0, 1, 2}, {0, 1, 30}})),
         {3}, "(40 vertices, 2 faces)\n    Faces skipped: 1\n"},
        {"face count lies", mesh_of(vertex_list(three), chunk(ID_FACE_LIST).u16(5).u16(0).u16(1).u16(2).u16(0)), {3},
         "(3 vertices, 5 faces)\n    Faces skipped: 4\n"},
        {"group count lies",
         mesh_of(vertex_list(three), faces_of({{0, 1, 2}}).add(chunk(ID_FACE_MATERIAL).str("Red").u16(4).u16(0))),
         {3}, "    Materials: Red (4), \n    Group face indices skipped: 3\n"},
        {"group name without end", mesh_of(vertex_list(three), faces_of({{0, 1, 2}}).add(raw_chunk(ID_FACE_MATERIAL, "Red"))),
         {3}, "    Materials: Red (0), \n"},
        {"no face list", chunk(ID_TRIANGLE_MESH).add(vertex_list(three)), {}, "\"M\" A mesh. \n"},
        {"no vertex list", chunk(ID_TRIANGLE_MESH).add(faces_of({{0, 1, 2}})), {}, "\"M\" A mesh. \n"},
        {"vertex list without count", mesh_of(raw_chunk(ID_VERTEX_LIST, "\x01"), faces_of({{0, 1, 2}})), {},
         "\"M\" A mesh. \n"},
    };
    // Each case's mesh is moved into its file, so the table is consumed by a single pass.
    for (auto& c : cases) {
        const read_result r = read_bytes(mesh_file(std::move(c.mesh)));
        ASSERT_TRUE(r.scene) << c.what;
        // An empty expected list also means the object must be absent from the scene.
        EXPECT_EQ(r.scene->find_object("M") != nullptr, !c.vertices.empty()) << c.what;
        std::vector<int> counts;
        for (ogl_element* e : elements_of(r.scene.get(), "M")) counts.push_back(e->array_count);
        EXPECT_EQ(counts, c.vertices) << c.what;
        // The log is printed in full on failure, so a mismatch in the excerpt can be read in
        // context.
        EXPECT_NE(r.log.find(c.log), std::string::npos) << c.what << "\n" << r.log;
    }
}

TEST(MeshImport, FlatNormalsAndShortMappings) {
    mesh_desc m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}};
    // The faces are counter-clockwise, degenerate (all three corners on vertex 3), clockwise, and
    // slanted.
    m.faces = {{0, 1, 2}, {3, 3, 3}, {0, 2, 1}, {1, 0, 3}};
    // Vertices 0 and 1 have uv pairs, and vertices 2 and 3 get (0, 0). The unmapped corners are
    // one in face 0, three in face 1, one in face 2 and one in face 3, six in all, as the log line
    // checks.
    m.uv = {0.5f, 0.25f, 1, 1};  // two pairs for four vertices
    const read_result r = read_bytes(mesh_file(triangle_mesh(m)));
    const auto e = elements_of(r.scene.get(), "M");
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(e[0]->array_count, 12);
    expect_vertex(e[0], 0, {0.5f, 0.25f}, {0, 0, 1}, {0, 0, 0}, "counter-clockwise");
    expect_vertex(e[0], 2, {0, 0}, {0, 0, 1}, {0, 1, 0}, "unmapped corner");
    // The degenerate face has a zero cross product, and its expected normal is (1, 0, 0).
    expect_vertex(e[0], 4, {0, 0}, {1, 0, 0}, {2, 2, 2}, "degenerate");
    // Element vertex 7 is corner 1 of face (0, 2, 1), which is vertex 2. The reversed winding
    // flips the normal to −z.
    expect_vertex(e[0], 7, {0, 0}, {0, 0, -1}, {0, 1, 0}, "clockwise");
    const float s = 1.0f / std::sqrt(2.0f);  // (1,0,0)-(0,0,0)-(2,2,2): e1 = (-1,0,0), e2 = (1,2,2)
    // Element vertex 9 is corner 0 of face 3, vertex 1, with the second uv pair (1, 1). e1 × e2 =
    // (0, 2, −2), and dividing by its length 2√2 gives (0, s, −s).
    expect_vertex(e[0], 9, {1, 1}, {0, s, -s}, {1, 0, 0}, "slanted");
    EXPECT_NE(r.log.find("(4 vertices, 4 faces) mapped.\n    Corners without texture coordinates: 6\n"),
              std::string::npos)
        << r.log;
}

}  // namespace
