// Mesh objects and groups: element ownership, drawing in list order, dumps.
#include "scene/object.h"

#include "scene/ogl_log.h"

ogl_object::~ogl_object() {
    for (auto* n = elements.head; n; n = n->next) delete n->value;
}

ogl_list<ogl_element*>::node* ogl_object::add_element(ogl_element* element) {
    if (!element || element->array_count == 0) return nullptr;
    return elements.append(element);
}

ogl_list<ogl_element*>::node* add_element(ogl_object* object, ogl_element* element) {
    return object ? object->add_element(element) : nullptr;
}

void draw(ogl_object* object) {
    if (!object) return;
    ogl_list<ogl_element*>& list = object->elements;
    for (list.rewind(); list.cursor; list.next()) list.cursor->value->draw();
}

void draw(ogl_group* group) {
    if (!group) return;
    ogl_list<ogl_object*>& list = group->members;
    for (list.rewind(); list.cursor; list.next()) draw(list.cursor->value);
}

void dump(const ogl_object* object, std::ostream& out) {
    if (!object) {
        out << "A null object." << ogl_log::endl;
        return;
    }
    out << "An object." << ogl_log::endl;
    ogl_log::write_entity_lines(out, object->name, object->description);
}

void dump(ogl_group* group, std::ostream& out) {
    if (!group) {
        out << "A null object." << ogl_log::endl;
        return;
    }
    out << "A group." << ogl_log::endl;
    ogl_log::write_entity_lines(out, group->name, group->description);
    out << "  Objects: ";
    ogl_list<ogl_object*>& list = group->members;
    for (list.rewind(); list.cursor; list.next()) out << ogl_log::quoted{list.cursor->value->name} << ", ";
    out << ogl_log::endl;
}
