// make_scene: writes the show's night town as "scene.3DS" into a data folder;
// with --mark-pools the lamps' pools are magenta, for measuring them.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/generators/scene3ds/town.h"

int main(int argc, char** argv) {
    const bool mark_pools = argc == 3 && std::strcmp(argv[2], "--mark-pools") == 0;
    if (argc != 2 && !mark_pools) {
        std::fprintf(stderr, "usage: make_scene DATA_DIR [--mark-pools]\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/scene.3DS";
    const std::string bytes = scene3ds::town_file(scene3ds::build_town(mark_pools));
    if (!scene3ds::write_file(path, bytes)) return 1;
    std::printf("make_scene: wrote %s (%zu bytes)\n", path.c_str(), bytes.size());
    return 0;
}
