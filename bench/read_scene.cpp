// Read time of the show's scene file with the 3D Studio reader: parsing the
// bytes alone (best and mean of several runs), and one whole read as the show
// does it (file, mesh import, textures decoded and bound on an offscreen context).
// Usage: bench_read_scene [DATA_DIR]   (default: the build's generated data folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/data_files.h"
#include "platform/window.h"
#include "scene/loader3ds.h"
#include "scene/scene.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : SHOW_BINARY_DIR "/data";
    platform::set_data_dir(dir);
    std::string bytes;
    if (!platform::read_data_file("DATA\\SCENE.3DS", bytes)) {
        std::fprintf(stderr, "bench_read_scene: no scene.3DS in %s (build with -DSHOW_DATA=ON or pass a data folder)\n",
                     dir.c_str());
        return 1;
    }
    std::ostream no_log(nullptr);

    // Parsing only: no file access, textures created but not bound.
    const int runs = 20;
    double best = 1e30, total = 0.0;
    int objects = 0, cameras = 0;
    for (int i = 0; i < runs; ++i) {
        loader3ds loader;
        loader.bind_textures = false;
        const auto start = clock_type::now();
        ogl_scene* scene = loader.read_scene_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                   "DATA\\SCENE.3DS", no_log);
        const double ms = ms_since(start);
        if (!scene) {
            std::fprintf(stderr, "bench_read_scene: the reader refused the scene\n");
            return 1;
        }
        objects = scene->objects.members.count;
        cameras = scene->cameras.count;
        delete scene;
        best = std::min(best, ms);
        total += ms;
    }
    std::printf("scene.3DS: %zu bytes, %d objects, %d cameras\n", bytes.size(), objects, cameras);
    std::printf("parse (no textures): best %.2f ms, mean %.2f ms over %d runs\n", best, total / runs, runs);

    // The show's read: through the file, textures decoded and bound.
    platform::offscreen_gl gl(64, 64);
    if (!gl.ok()) {
        std::printf("whole read with textures: skipped (no GL context: %s)\n", gl.error().c_str());
        return 0;
    }
    loader3ds loader;
    const auto start = clock_type::now();
    ogl_scene* scene = loader.read_scene("DATA\\SCENE.3DS", no_log);
    const double ms = ms_since(start);
    std::printf("whole read with textures (first, decoding pictures): %.2f ms, %d textures\n", ms,
                scene ? scene->textures.count : 0);
    delete scene;
    return 0;
}
