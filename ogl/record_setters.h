// The four setter forms of a 4-component field (colours, light position)
// shared by materials and lights; every form ignores a null record.
#pragma once

namespace ogl_setters {

inline void store4(float* dst, float a, float b, float c, float d) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

}  // namespace ogl_setters

// Defines set_<field>(R*, a, b, c) with the fourth component 1, the
// four-float form, and the 3- and 4-float array forms.
#define OGL_DEFINE_SETTERS4(Record, field)                                                   \
    void set_##field(Record* p, float a, float b, float c) {                                \
        if (p) ogl_setters::store4(p->field, a, b, c, 1.0f);                                \
    }                                                                                       \
    void set_##field(Record* p, float a, float b, float c, float d) {                       \
        if (p) ogl_setters::store4(p->field, a, b, c, d);                                   \
    }                                                                                       \
    void set_##field##3fv(Record* p, const float* v) {                                      \
        if (p && v) ogl_setters::store4(p->field, v[0], v[1], v[2], 1.0f);                  \
    }                                                                                       \
    void set_##field##4fv(Record* p, const float* v) {                                      \
        if (p && v) ogl_setters::store4(p->field, v[0], v[1], v[2], v[3]);                  \
    }
