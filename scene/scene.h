// The scene: a named record with an ambient colour and the collections of
// objects, lights, cameras, groups, textures and materials it owns.
#pragma once
#include <ostream>

#include "ogl/camera.h"
#include "ogl/light.h"
#include "ogl/material.h"
#include "ogl/texture.h"
#include "scene/object.h"
#include "scene/ogl_list.h"
#include "scene/ogl_string.h"

// Owns every record in its collections (groups list objects owned through
// `objects`). Lookups return the first record of a name, leaving the
// collection's cursor on it (null when none matches).
class ogl_scene : public ogl_entity {
public:
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};  // kept, never applied to OpenGL
    ogl_group objects;  // every mesh object; the group has no name
    ogl_list<ogl_light*> lights;  // order decides the OpenGL light each becomes
    ogl_list<ogl_camera*> cameras;
    ogl_list<ogl_group*> groups;
    ogl_list<ogl_texture*> textures;
    ogl_list<ogl_material*> materials;

    explicit ogl_scene(const char* name);
    ~ogl_scene();
    ogl_scene(const ogl_scene&) = delete;
    ogl_scene& operator=(const ogl_scene&) = delete;

    // New records with their defaults and the given name, appended.
    ogl_object* add_object(const char* name);
    ogl_light* add_light(const char* name);
    ogl_camera_target_GL* add_camera_target_GL(const char* name);
    ogl_camera_target_3DS* add_camera_target_3DS(const char* name);
    ogl_group* add_group(const char* name);
    ogl_texture* add_texture(const char* name);
    ogl_material* add_material(const char* name);

    // Existing records, appended; the scene takes ownership. Null is ignored.
    void attach_object(ogl_object* object);
    void attach_light(ogl_light* light);
    void attach_camera(ogl_camera* camera);
    void attach_group(ogl_group* group);
    void attach_texture(ogl_texture* texture);
    void attach_material(ogl_material* material);

    // First record whose name equals name (case-sensitive; null matches a
    // name without text), or null.
    ogl_object* find_object(const char* name);
    ogl_light* find_light(const char* name);
    ogl_camera* find_camera(const char* name);
    ogl_group* find_group(const char* name);
    ogl_texture* find_texture(const char* name);
    ogl_material* find_material(const char* name);

    // (r, g, b) and 3-float arrays set alpha to 1.
    void set_ambient(float r, float g, float b);
    void set_ambient(float r, float g, float b, float a);
    void set_ambient3fv(const float* rgb);
    void set_ambient4fv(const float* rgba);
};

// Applies the lights, then draws the objects; no camera, no ambient. A null
// scene draws nothing.
void draw(ogl_scene* scene);
// Name, description, objects, lights, materials, cameras; null writes
// "A null object.".
void dump(ogl_scene* scene, std::ostream& out);
