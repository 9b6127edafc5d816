// 3D Studio reader: placeholder until the reader lands; reads nothing.
#include "scene/loader3ds.h"

loader3ds::~loader3ds() { delete[] buffer; }

ogl_scene* loader3ds::read_scene(const char*, std::ostream& log) {
    log << "\n3DS Loader: error: Input file not found\n" << std::flush;
    return nullptr;
}
