// Log conventions shared by every dump and by the scene reader's log:
// - every line ends with a line end that also flushes (ogl_log::endl);
// - a string without text is written as "(null)" (operator<< of ogl_string);
// - numbers use the stream's default format: integers in decimal, floating
//   point in general notation with six significant digits and two-digit
//   exponents (0.2, 2000, 1.5708, 1e-05, 1.5e+06). Floats are widened to double.
// Streams handed to dumps must keep that default format; ogl_log::reset_format
// restores it on a stream that someone changed.
#pragma once
#include <ostream>

#include "scene/ogl_string.h"

namespace ogl_log {

inline std::ostream& endl(std::ostream& out) {
    out.put('\n');
    out.flush();
    return out;
}

inline void reset_format(std::ostream& out) {
    out.flags(std::ios_base::dec | std::ios_base::skipws);
    out.precision(6);
}

// Writes q<text>q, the quoted form the dumps use for names.
struct quoted {
    const ogl_string& s;
};
inline std::ostream& operator<<(std::ostream& out, quoted q) { return out << '"' << q.s << '"'; }

// "  Name: "..."" and "  Description: "..."" lines that open every record dump.
inline void write_entity_lines(std::ostream& out, const ogl_string& name, const ogl_string& description) {
    out << "  Name: " << quoted{name} << endl;
    out << "  Description: " << quoted{description} << endl;
}

}  // namespace ogl_log
