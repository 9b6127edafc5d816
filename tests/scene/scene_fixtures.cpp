// 3D Studio fixtures for the reader's tests and the fuzzer's seeds.
#include "scene_fixtures.h"

#include "tools/generators/scene3ds/chunk_writer.h"

namespace fixtures3ds {

using namespace scene3ds;

namespace {

// A unit cube with two faces per side. Faces 0 and 1 face −z, and faces 2 and 3 face +z. Vertex i
// has uv (0.125 i, 1 − 0.0625 i), so vertex 5 has (0.625, 0.6875). "Wood" names faces 0 to 5 and
// "Nowhere" names 6 and 7. Faces 8 to 11 belong to no group.
mesh_desc cube() {
    mesh_desc m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    m.faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
               {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int i = 0; i < 8; ++i) {
        m.uv.push_back(0.125f * i);
        m.uv.push_back(1.0f - 0.0625f * i);
    }
    m.groups = {{"Wood", {0, 1, 2, 3, 4, 5}}, {"Nowhere", {6, 7}}};
    return m;
}

// Every key gets the same five trailing values, so keys differ only in frame, position and flags.
key make_key(int32_t frame, vec3 p, uint16_t flags = 0) {
    key k{frame, p, flags, {0.25f, -0.5f, 0.75f, 1.0f, 0.125f}};
    return k;
}

// A keyframer node holds the name header followed by one position track with the given keys and
// track flags.
chunk node(uint16_t id, const std::string& name, const std::vector<key>& keys, uint16_t track_flags) {
    return chunk(id).add(node_header(name)).add(position_track(keys, track_flags));
}

}  // namespace

// Built from three materials, six mesh, light and camera objects plus an empty one, and a
// keyframer. The keyframer has a segment and four nodes, one of them for "Ghost", which names no
// object.
std::string test_scene() {
    chunk editor(ID_EDITOR);
    // The expected log shows this as "Transparency: 25%" and the map as "data\WOOD.PNG".
    editor.add(material({"Wood", {40, 30, 20}, {255, 128, 0}, {0, 0, 0}, 25, "WOOD.PNG"}));
    editor.add(ambient_light(0.5f, 0.5f, 1.0f));
    // A transparency of −1 produces no Transparency line, and 0 (for "Unused") logs "0%".
    editor.add(material({"Glass", {10, 20, 30}, {100, 150, 200}, {255, 255, 255}, -1, ""}));
    editor.add(material({"Unused", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 0, ""}));

    editor.add(object("Box01").add(triangle_mesh(cube())));
    mesh_desc tri;
    tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.faces = {{0, 1, 2}};
    editor.add(object("Tri").add(triangle_mesh(tri)));
    editor.add(object("Empty01"));
    // The mesh has vertices but no face list, so the log shows "A mesh." without counts.
    editor.add(object("Broken").add(chunk(ID_TRIANGLE_MESH).add(vertex_list(tri.vertices))));
    editor.add(object("Lamp01").add(light({10, 20, 30.5f}, 1.0f, 0.5f, 0.25f)));
    // The bank and lens values exercise number formatting in the log: 1.5e-05 and 28.1235.
    editor.add(object("Cam01").add(camera({0, -100, 50}, {0, 0, 0}, 1.5e-05f, 28.123456f)));
    editor.add(object("Cam02").add(camera({5, 6, 7}, {8, 9, 10}, 0, 50)));

    chunk keyframer(ID_KEYFRAMER);
    keyframer.add(segment(0, 100));
    // Each node's track flags lead to the "track type" line logged for that node in
    // test_scene_log.
    keyframer.add(node(ID_KF_CAMERA_NODE, "Cam01",
                       {make_key(0, {0, -100, 50}, SPLINE_TENSION), make_key(50, {50, -50, 50}, 0x1F),
                        make_key(100, {100, 0, 80})},
                       0x0008));
    keyframer.add(node(ID_KF_CAMERA_NODE, "Cam02", {make_key(0, {1, 2, 3})}, 0x0003));
    keyframer.add(node(ID_KF_CAMERA_NODE, "Ghost", {make_key(0, {1, 1, 1}), make_key(10, {2, 2, 2})}, 0x0202));
    keyframer.add(node(ID_KF_TARGET_NODE, "Cam01", {make_key(0, {0, 0, 0}), make_key(100, {0, 0, 100})}, 0));

    chunk file(ID_MAIN);
    file.add(chunk(0x0002).u32(3));  // version chunk: stepped over
    file.add(std::move(editor));
    file.add(std::move(keyframer));
    return file.bytes();
}

// The expected log for test_scene read under "test.3DS". Colours are scaled by 256: an ambient of
// (0.5, 0.5, 1.0) prints as (128, 128, 256), and a light of (1, 0.5, 0.25) prints as (256, 128,
// 64).
const char* test_scene_log() {
    return "\n"
           "3DS Loader: Processing \"test.3DS\":\n"
           " Ambient color: (128, 128, 256)\n"
           " Material blocks: \n"
           "  \"Wood\":\n"
           "     Ambient color: (40, 30, 20)\n"
           "     Diffuse color: (255, 128, 0)\n"
           "     Specular color: (0, 0, 0)\n"
           "     Transparency: 25%\n"
           "     Diffuse map: \"data\\WOOD.PNG\"\n"
           "  \"Glass\":\n"
           "     Ambient color: (10, 20, 30)\n"
           "     Diffuse color: (100, 150, 200)\n"
           "     Specular color: (255, 255, 255)\n"
           "  \"Unused\":\n"
           "     Ambient color: (1, 2, 3)\n"
           "     Diffuse color: (4, 5, 6)\n"
           "     Specular color: (7, 8, 9)\n"
           "     Transparency: 0%\n"
           " Object blocks:\n"
           "  \"Box01\" A mesh. (8 vertices, 12 faces) mapped.\n"
           "    Materials: Wood (6), Nowhere (2), \n"
           "  \"Tri\" A mesh. (3 vertices, 1 faces)\n"
           "  \"Empty01\"   \"Broken\" A mesh.   \"Lamp01\" A light.\n"
           "     Position: (10, 20, 30.5)\n"
           "     Color: (256, 128, 64)\n"
           "  \"Cam01\" A camera.\n"
           "     Origin: (0, -100, 50)\n"
           "     Target: (0, 0, 0)\n"
           "    Bank: 1.5e-05\n"
           "    Lens: 28.1235\n"
           "  \"Cam02\" A camera.\n"
           "     Origin: (5, 6, 7)\n"
           "     Target: (8, 9, 10)\n"
           "    Bank: 0\n"
           "    Lens: 50\n"
           "\n"
           "Keyframer data:\n"
           "\n"
           "Frames: 0 to 100.\n"
           "Camera origin info block:\n"
           "  Camera: Cam01\n"
           "    track type: single, lock X\n"
           "    keys: 3\n"
           "Camera origin info block:\n"
           "  Camera: Cam02\n"
           "    track type: loop\n"
           "    keys: 1\n"
           "Camera origin info block:\n"
           "  Camera: Ghost\n"
           "    track type: repeat, unlink Z\n"
           "    keys: 2\n"
           "Camera target info block:\n"
           "  Camera: Cam01\n"
           "    track type: single\n"
           "    keys: 2\n";
}

// One of each kind: a fully mapped triangle in the "Red" group, a light, and a camera with origin
// and target keys.
std::string small_scene() {
    chunk editor(ID_EDITOR);
    editor.add(ambient_light(0.25f, 0.5f, 0.75f));
    editor.add(material({"Red", {50, 0, 0}, {200, 0, 0}, {255, 255, 255}, 10, "RED.PNG"}));
    mesh_desc tri;
    tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.faces = {{0, 1, 2}};
    tri.uv = {0, 0, 1, 0, 0, 1};
    tri.groups = {{"Red", {0}}};
    editor.add(object("T").add(triangle_mesh(tri)));
    editor.add(object("L").add(light({1, 2, 3}, 1, 1, 1)));
    editor.add(object("C").add(camera({0, -10, 0}, {0, 0, 0}, 0, 35)));
    chunk keyframer(ID_KEYFRAMER);
    keyframer.add(segment(0, 10));
    keyframer.add(camera_node("C", {make_key(0, {0, -10, 0}, 0x03), make_key(10, {0, -5, 5})}));
    keyframer.add(target_node("C", {make_key(0, {0, 0, 0}), make_key(10, {1, 0, 0})}));
    chunk file(ID_MAIN);
    file.add(std::move(editor));
    file.add(std::move(keyframer));
    return file.bytes();
}

// Pairs each file name with freshly built bytes on every call.
std::vector<std::pair<std::string, std::string>> all() {
    return {{"test_scene.3ds", test_scene()}, {"small_scene.3ds", small_scene()}};
}

}  // namespace fixtures3ds
