// Reading 3D Studio bytes in the reader's tests: the scene and its log.
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ogl/element.h"
#include "scene/loader3ds.h"
#include "scene/scene.h"

namespace reader_support {

struct read_result {
    std::unique_ptr<ogl_scene> scene;
    std::string log;
};

// Reads bytes under name; textures are bound only when bind is true (that
// needs a current GL context).
inline read_result read_bytes(const std::string& bytes, bool bind = false, const char* name = "test.3DS") {
    loader3ds loader;
    loader.bind_textures = bind;
    std::ostringstream log;
    read_result r;
    r.scene.reset(loader.read_scene_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name, log));
    r.log = log.str();
    return r;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The records of a scene collection, in list order.
template <typename T>
std::vector<T> items(const ogl_list<T>& list) {
    std::vector<T> out;
    for (auto* n = list.head; n; n = n->next) out.push_back(n->value);
    return out;
}

// Vertex v of a compiled element: 15 floats tex(4) col(4) norm(3) pos(4).
inline const float* vertex(const ogl_element* e, int v) { return e->array + 15 * v; }

}  // namespace reader_support
