// The scene: ownership of its records, adding, attaching and finding them by
// name, drawing and the dump.
#include "scene/scene.h"

#include "scene/ogl_log.h"

namespace {

// Deletes each record the list holds, then clears the list, so no node keeps a pointer to a
// deleted record.
template <typename T>
void delete_all(ogl_list<T*>& list) {
    // Walks the nodes directly rather than through rewind and next, which leaves the list's cursor
    // untouched.
    for (auto* n = list.head; n; n = n->next) delete n->value;
    list.clear();
}

// A new record of type R with the given name, appended to list.
template <typename R, typename T>
R* add_named(ogl_list<T*>& list, const char* name) {
    // R is built with its defaults, and its pointer converts to T* on append. This is how both
    // camera kinds go into the one list of ogl_camera pointers.
    R* record = new R;
    // The name is copied into the record's own string; a null name leaves it without text.
    record->set_name(name);
    list.append(record);
    return record;
}

// The first record of the name; the cursor stays on it (null when none).
template <typename T>
T* find_named(ogl_list<T*>& list, const char* name) {
    // Null entries are skipped before their name is read; the comparison is ogl_string's, exact
    // and byte-wise.
    for (list.rewind(); list.cursor; list.next())
        if (list.cursor->value && list.cursor->value->name == name) return list.cursor->value;
    return nullptr;
}

// Null records are not kept.
template <typename T>
void attach(ogl_list<T*>& list, T* record) {
    if (record) list.append(record);
}

}  // namespace

// The description starts without text, not as an empty string.
ogl_scene::ogl_scene(const char* name) : ogl_entity(name, nullptr) {}

// Mesh objects are deleted through objects.members, the list that owns them; groups go last, after
// the objects they list.
ogl_scene::~ogl_scene() {
    delete_all(objects.members);
    delete_all(lights);
    delete_all(cameras);
    delete_all(materials);
    delete_all(textures);
    delete_all(groups);
}

// Objects join the unnamed group objects, the one that draw and dump walk.
ogl_object* ogl_scene::add_object(const char* name) { return add_named<ogl_object>(objects.members, name); }
ogl_light* ogl_scene::add_light(const char* name) { return add_named<ogl_light>(lights, name); }
ogl_camera_target_GL* ogl_scene::add_camera_target_GL(const char* name) {
    return add_named<ogl_camera_target_GL>(cameras, name);
}
ogl_camera_target_3DS* ogl_scene::add_camera_target_3DS(const char* name) {
    return add_named<ogl_camera_target_3DS>(cameras, name);
}
ogl_group* ogl_scene::add_group(const char* name) { return add_named<ogl_group>(groups, name); }
ogl_texture* ogl_scene::add_texture(const char* name) { return add_named<ogl_texture>(textures, name); }
ogl_material* ogl_scene::add_material(const char* name) { return add_named<ogl_material>(materials, name); }

void ogl_scene::attach_object(ogl_object* object) { attach(objects.members, object); }
void ogl_scene::attach_light(ogl_light* light) { attach(lights, light); }
void ogl_scene::attach_camera(ogl_camera* camera) { attach(cameras, camera); }
void ogl_scene::attach_group(ogl_group* group) { attach(groups, group); }
void ogl_scene::attach_texture(ogl_texture* texture) { attach(textures, texture); }
void ogl_scene::attach_material(ogl_material* material) { attach(materials, material); }

ogl_object* ogl_scene::find_object(const char* name) { return find_named(objects.members, name); }
ogl_light* ogl_scene::find_light(const char* name) { return find_named(lights, name); }
ogl_camera* ogl_scene::find_camera(const char* name) { return find_named(cameras, name); }
ogl_group* ogl_scene::find_group(const char* name) { return find_named(groups, name); }
ogl_texture* ogl_scene::find_texture(const char* name) { return find_named(textures, name); }
ogl_material* ogl_scene::find_material(const char* name) { return find_named(materials, name); }

// Both short forms end in the four-value setter, so alpha is set to 1 in one place only.
void ogl_scene::set_ambient(float r, float g, float b) { set_ambient(r, g, b, 1.0f); }
void ogl_scene::set_ambient(float r, float g, float b, float a) {
    ambient[0] = r;
    ambient[1] = g;
    ambient[2] = b;
    ambient[3] = a;
}
// rgb must point at three floats, and rgba at four.
void ogl_scene::set_ambient3fv(const float* rgb) { set_ambient(rgb[0], rgb[1], rgb[2], 1.0f); }
void ogl_scene::set_ambient4fv(const float* rgba) { set_ambient(rgba[0], rgba[1], rgba[2], rgba[3]); }

// Lights are applied before the objects are drawn, so the objects are lit by them.
void draw(ogl_scene* scene) {
    if (!scene) return;
    apply_light_list(&scene->lights);
    draw(&scene->objects);
}

void dump(ogl_scene* scene, std::ostream& out) {
    using ogl_log::endl;
    if (!scene) {
        out << "A null object." << endl;
        return;
    }
    out << "A scene." << endl;
    ogl_log::write_entity_lines(out, scene->name, scene->description);
    // Groups and textures are not written; a blank line follows each section.
    dump(&scene->objects, out);
    out << endl;
    dump(&scene->lights, out);
    out << endl;
    dump(&scene->materials, out);
    out << endl;
    dump(&scene->cameras, out);
    out << endl;
}
