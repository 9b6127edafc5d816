// Writes the reader's test fixtures, and the show's town cut down to a few
// meshes, into a folder as the fuzzer's seed corpus.
#include <algorithm>
#include <cstdio>
#include <string>

#include "scene_fixtures.h"
#include "tools/generators/scene3ds/chunk_writer.h"
#include "tools/generators/scene3ds/town.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const auto& [name, bytes] : fixtures3ds::all())
        if (!scene3ds::write_file(dir + "/" + name, bytes)) return 1;
    // Every material, light and camera track of the show, and its two smallest meshes.
    scene3ds::town town = scene3ds::build_town();
    std::sort(town.meshes.begin(), town.meshes.end(), [](const auto& a, const auto& b) {
        return a.mesh.faces.size() < b.mesh.faces.size();
    });
    if (town.meshes.size() > 2) town.meshes.resize(2);
    return scene3ds::write_file(dir + "/town_small.3ds", scene3ds::town_file(town)) ? 0 : 1;
}
