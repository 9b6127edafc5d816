// libFuzzer target: arbitrary bytes through the 3D Studio reader's byte entry.
// Textures are created but not bound (bind_textures = false), so no GL
// context is needed; the log goes to a scratch string, emptied each run.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "scene/loader3ds.h"
#include "scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::ostringstream log;
    log.str(std::string());
    loader3ds loader;
    loader.bind_textures = false;
    delete loader.read_scene_bytes(data, size, "fuzz.3DS", log);
    return 0;
}
