// make_scene: writes the show's night town as "scene.3DS" into a data folder.
#include <cstdio>
#include <string>

#include "tools/generators/scene3ds/town.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_scene DATA_DIR\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/scene.3DS";
    const std::string bytes = scene3ds::town_file(scene3ds::build_town());
    if (!scene3ds::write_file(path, bytes)) return 1;
    std::printf("make_scene: wrote %s (%zu bytes)\n", path.c_str(), bytes.size());
    return 0;
}
