// Mesh objects (named lists of vertex elements) and groups (named lists of
// objects), drawn in list order.
#pragma once
#include <ostream>

#include "ogl/element.h"
#include "scene/ogl_list.h"
#include "scene/ogl_string.h"

// Owns its elements.
class ogl_object : public ogl_entity {
public:
    ogl_list<ogl_element*> elements;  // drawing order

    ogl_object() = default;
    ~ogl_object();
    ogl_object(const ogl_object&) = delete;
    ogl_object& operator=(const ogl_object&) = delete;

    // Keeps the element (appended, node returned) only when it compiled to at
    // least one vertex; otherwise returns null and the element stays the caller's.
    ogl_list<ogl_element*>::node* add_element(ogl_element* element);
};

// Does not own its members: they belong to the scene.
class ogl_group : public ogl_entity {
public:
    ogl_list<ogl_object*> members;  // drawing order

    ogl_group() = default;
    ogl_group(const ogl_group&) = delete;
    ogl_group& operator=(const ogl_group&) = delete;
};

// The operations below accept null: nothing is added or drawn, and the dump
// writes "A null object.". Walks move the lists' cursors.
ogl_list<ogl_element*>::node* add_element(ogl_object* object, ogl_element* element);
void draw(ogl_object* object);
void draw(ogl_group* group);
void dump(const ogl_object* object, std::ostream& out);
void dump(ogl_group* group, std::ostream& out);
