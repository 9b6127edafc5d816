// Import of one triangle mesh of a 3D Studio object block into a scene object.
#pragma once
#include <ostream>

class loader3ds;
class ogl_scene;

// Reads the triangle mesh (0x4100) of an object block whose sub-chunks start
// at first_sub, continuing the block's log line. Adds at most one object,
// named name, with one ogl_triangles element per face material group (in file
// order) and one for the faces no group names; elements without vertices are
// not kept. Faces whose vertices lie outside the vertex list, or that lie
// beyond the face list's data, are skipped and counted in the log; group face
// indices naming no readable face are skipped; corners whose texture
// coordinate lies beyond the mapping list get (0, 0).
void import_mesh(loader3ds& loader, ogl_scene* scene, std::ostream& log, const unsigned char* block, const char* name,
                 const unsigned char* first_sub);
