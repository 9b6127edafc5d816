// Reader of 3D Studio release 4 scene files into an ogl_scene.
#pragma once
#include <ostream>

class ogl_scene;

class loader3ds {
public:
    unsigned char* buffer = nullptr;  // the whole file of the last read

    loader3ds() = default;
    ~loader3ds();
    loader3ds(const loader3ds&) = delete;
    loader3ds& operator=(const loader3ds&) = delete;

    // A new scene read from path (a data name), logging to log; null on failure.
    ogl_scene* read_scene(const char* path, std::ostream& log);
};
