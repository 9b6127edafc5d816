// The part of the 3D Studio release 4 file format that the show reads and the
// scene generator writes: chunk identifiers, the spline flags of a keyframe
// key and the flags of a position track. Defined once for the reader
// (scene/loader3ds.cpp, scene/mesh_import.cpp, ogl/track.cpp) and the writer
// (tools/scene3ds/chunk_writer.h), so that the two cannot drift apart.
#pragma once
#include <cstdint>

namespace format3ds {

// Chunk identifiers, and where each one sits.
enum : uint16_t {
    ID_MAIN = 0x4D4D,              // the file
    ID_EDITOR = 0x3D3D,            // in MAIN
    ID_AMBIENT_LIGHT = 0x2100,     // in EDITOR, holds COLOR_F
    ID_COLOR_F = 0x0010,           // 3 floats
    ID_COLOR_24 = 0x0011,          // 3 bytes
    ID_PERCENT = 0x0030,           // uint16
    ID_MATERIAL = 0xAFFF,          // in EDITOR
    ID_MAT_NAME = 0xA000,          // in MATERIAL
    ID_MAT_AMBIENT = 0xA010,       // in MATERIAL, holds COLOR_24
    ID_MAT_DIFFUSE = 0xA020,       // in MATERIAL, holds COLOR_24
    ID_MAT_SPECULAR = 0xA030,      // in MATERIAL, holds COLOR_24
    ID_MAT_TRANSPARENCY = 0xA050,  // in MATERIAL, holds PERCENT
    ID_MAT_TEXMAP = 0xA200,        // in MATERIAL, holds MAT_MAPNAME
    ID_MAT_MAPNAME = 0xA300,       // in MAT_TEXMAP
    ID_OBJECT = 0x4000,            // in EDITOR: a name, then a mesh, light or camera
    ID_TRIANGLE_MESH = 0x4100,     // in OBJECT
    ID_VERTEX_LIST = 0x4110,       // in TRIANGLE_MESH
    ID_FACE_LIST = 0x4120,         // in TRIANGLE_MESH
    ID_FACE_MATERIAL = 0x4130,     // in FACE_LIST, after the faces
    ID_TEX_COORDS = 0x4140,        // in TRIANGLE_MESH
    ID_LIGHT = 0x4600,             // in OBJECT, holds COLOR_F
    ID_CAMERA = 0x4700,            // in OBJECT
    ID_KEYFRAMER = 0xB000,         // in MAIN
    ID_KF_CAMERA_NODE = 0xB003,    // in KEYFRAMER
    ID_KF_TARGET_NODE = 0xB004,    // in KEYFRAMER
    ID_KF_SEGMENT = 0xB008,        // in KEYFRAMER
    ID_KF_NODE_HEADER = 0xB010,    // in a node
    ID_KF_POSITION_TRACK = 0xB020, // in a node
};

// Spline flag bits of a key: each set bit adds one float after the key's
// flags, in the order of SPLINE_FLAGS.
enum : uint16_t {
    SPLINE_TENSION = 0x01,
    SPLINE_CONTINUITY = 0x02,
    SPLINE_BIAS = 0x04,
    SPLINE_EASE_TO = 0x08,
    SPLINE_EASE_FROM = 0x10,
};
constexpr uint16_t SPLINE_FLAGS[5] = {SPLINE_TENSION, SPLINE_CONTINUITY, SPLINE_BIAS, SPLINE_EASE_TO,
                                      SPLINE_EASE_FROM};

// Flags of a position track: the repeat mode in bits 0-1, then one lock bit
// and one unlink bit for each of x, y and z.
enum : uint16_t {
    TRACK_REPEAT_MODE = 0x0003,
    TRACK_SINGLE = 0,
    TRACK_REPEAT = 2,
    TRACK_LOOP = 3,
    TRACK_LOCK_X = 0x0008,
    TRACK_LOCK_Y = 0x0010,
    TRACK_LOCK_Z = 0x0020,
    TRACK_UNLINK_X = 0x0080,
    TRACK_UNLINK_Y = 0x0100,
    TRACK_UNLINK_Z = 0x0200,
};

}  // namespace format3ds
