// Pieces shared by the dumps of textures, materials and lights: vector lines
// and the one-line name list of a collection.
#pragma once
#include <ostream>

#include "scene/ogl_list.h"
#include "scene/ogl_log.h"

namespace ogl_dump {

// "A null object." for a null record (returns false); otherwise the title
// line and the name and description lines that open every record dump.
template <typename R>
bool write_record_head(std::ostream& out, const R* record, const char* title) {
    if (!record) {
        out << "A null object." << ogl_log::endl;
        return false;
    }
    out << title << ogl_log::endl;
    ogl_log::write_entity_lines(out, record->name, record->description);
    return true;
}

// label followed by "(a, b, ...)" for n floats (widened to double), one line.
inline void write_vector_line(std::ostream& out, const char* label, const float* v, int n) {
    out << label << '(';
    for (int i = 0; i < n; ++i) out << (i ? ", " : "") << static_cast<double>(v[i]);
    out << ')' << ogl_log::endl;
}

// "A null object." for a null list; otherwise title, then one line of label
// and every record's quoted name followed by ", ". Moves the list's cursor.
template <typename R>
void write_name_list(std::ostream& out, ogl_list<R*>* list, const char* title, const char* label) {
    using ogl_log::endl;
    if (!list) {
        out << "A null object." << endl;
        return;
    }
    out << title << endl;
    out << label;
    list->rewind();
    for (int32_t i = 0; i < list->count && list->cursor; ++i) {
        if (list->cursor->value)
            out << ogl_log::quoted{list->cursor->value->name} << ", ";
        else
            out << "\"(null)\", ";
        list->next();
    }
    out << endl;
}

}  // namespace ogl_dump
