// 3D Studio files built in code for the reader's tests and the fuzzer's seeds.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace fixtures3ds {

// The reader's showcase: ambient light, three materials (colours,
// transparency, a texture map), meshes with and without material groups and
// texture coordinates, an object block holding nothing, a mesh without a face
// list, a light, two cameras, and a keyframer with camera and target nodes
// (spline flags, track flags, a one-key track, a node naming no camera).
// Its log is test_scene_log().
std::string test_scene();
// The log of reading test_scene() under the name "test.3DS", written out by
// hand from the reader's log format.
const char* test_scene_log();

// A small valid file: one material, one mapped triangle, a camera and its track.
std::string small_scene();

// Every fixture by a file-name-friendly name (the fuzzer's seed corpus).
std::vector<std::pair<std::string, std::string>> all();

}  // namespace fixtures3ds
