// The show's night town: its description in memory and its bytes as a 3D Studio file.
#pragma once
#include <string>
#include <vector>

#include "tools/generators/scene3ds/chunk_writer.h"

namespace scene3ds {

struct named_mesh {
    std::string name;
    mesh_desc mesh;
};
struct town_light {
    std::string name;
    vec3 position;
    float r, g, b;
};
struct town_camera {
    std::string name;
    std::vector<key> eye, target;   // keyframer position tracks
};

struct town {
    float ambient[3];
    std::vector<material_desc> materials;
    std::vector<named_mesh> meshes;
    std::vector<town_light> lights;
    std::vector<town_camera> cameras;
    int32_t first_frame, last_frame;   // keyframer segment
};

// Builds the town; the same description on every call. With mark_pools the
// ground under each lamp's light is given a magenta material instead, so a
// render of it tells which pixels are the pools (see tools/measure/look_figures.py).
town build_town(bool mark_pools = false);

// The 3D Studio file of a town: main chunk, editor (ambient, materials,
// meshes, lights, cameras with the first key as eye and target), keyframer.
std::string town_file(const town& t);

// Collects faces per material while a mesh is built. Quads and triangles are
// given counter-clockwise as seen from their front; every face gets its own
// vertices so it can carry its own texture coordinates.
class mesh_builder {
public:
    // Corners p0..p3 with texture coordinates (u0,v0) (u1,v0) (u1,v1) (u0,v1).
    void quad(const std::string& material, vec3 p0, vec3 p1, vec3 p2, vec3 p3,
              float u0, float v0, float u1, float v1);
    void triangle(const std::string& material, vec3 p0, vec3 p1, vec3 p2,
                  const float uv[6]);
    // Axis-aligned box; textures tile every `tile` units. Without the bottom
    // face unless asked (boxes standing on the ground never show it).
    void box(const std::string& material, vec3 lo, vec3 hi, float tile, bool bottom = false);
    // The same, every side showing the texture window (u0,v0)-(u1,v1); no bottom.
    void box_window(const std::string& material, vec3 lo, vec3 hi, float u0, float v0, float u1, float v1);
    mesh_desc finish();

private:
    uint16_t vertex(vec3 p, float u, float v);
    void box_faces(const std::string& material, vec3 lo, vec3 hi, const float uv[6][4], bool bottom);
    void add_face(const std::string& material, uint16_t a, uint16_t b, uint16_t c);
    mesh_desc mesh_;
};

}  // namespace scene3ds
