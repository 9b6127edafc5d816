// Mesh objects and groups: element ownership, drawing in list order, dumps.
#include "scene/object.h"

#include "ogl/record_dump.h"
#include "scene/ogl_log.h"

// Deletes each owned element. The list's own destructor frees the nodes afterwards.
ogl_object::~ogl_object() {
    for (auto* n = elements.head; n; n = n->next) delete n->value;
}

// A null element or one with no compiled vertices is refused, and the caller keeps ownership.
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
    // Drawing walks the list's own cursor, leaving it null when done.
    for (list.rewind(); list.cursor; list.next()) list.cursor->value->draw();
}

void draw(ogl_group* group) {
    if (!group) return;
    ogl_list<ogl_object*>& list = group->members;
    // Null members are passed on, and draw(ogl_object*) ignores them.
    for (list.rewind(); list.cursor; list.next()) draw(list.cursor->value);
}

void dump(const ogl_object* object, std::ostream& out) {
    ogl_dump::write_record_head(out, object, "An object.");
}

void dump(ogl_group* group, std::ostream& out) {
    // Nothing more is written when the record head reports it did not write a full record.
    if (!ogl_dump::write_record_head(out, group, "A group.")) return;
    out << "  Objects: ";
    ogl_list<ogl_object*>& list = group->members;
    for (list.rewind(); list.cursor; list.next()) {
        if (list.cursor->value)
            out << ogl_log::quoted{list.cursor->value->name} << ", ";
        else
            out << "\"(null)\", ";
    }
    out << ogl_log::endl;
}
