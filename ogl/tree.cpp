// The tree turtle and the recursion shared by building and regrowing.
#include "ogl/tree.h"

#include <cstring>

#include "ogl/element.h"
#include "ogl/material.h"
#include "ogl/vector.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace {

void add_scaled(float* p, const float* axis, float d) {
    for (int i = 0; i < 3; ++i) p[i] += d * axis[i];
}

// Where the boxes go: appended to an element while building, written over the
// compiled array while regrowing.
struct element_sink {
    ogl_element* element;
    // Each box starts by setting the element's colour to (0,0,0); array_sink's start_box does
    // nothing, and push_vertex leaves a record's colour as it was compiled.
    void start_box() { element->color3f(0.0f, 0.0f, 0.0f); }
    void quad(const float* n, const float* a, const float* b, const float* c, const float* d) {
        element->normal3f(n[0], n[1], n[2]);
        element->vertex3fv(a);
        element->vertex3fv(b);
        element->vertex3fv(c);
        element->vertex3fv(d);
    }
};

// Rewrites records in emission order, so it matches the built array only when branch emits the
// same number of quads as at build; that count depends on L alone.
struct array_sink {
    turtle* t;
    void start_box() {}
    void quad(const float* n, const float* a, const float* b, const float* c, const float* d) {
        t->push_vertex(n, a);
        t->push_vertex(n, b);
        t->push_vertex(n, c);
        t->push_vertex(n, d);
    }
};

// A box centred on the turtle, half-extents s along heading and w across.
template <class Sink>
void emit_box(const turtle& t, Sink& sink, float s, float w) {
    const float* P = t.position;
    // Row 0 is unused so that corners are numbered 1 to 8 as in the quads table. For example, k[1]
    // = P + s*heading + w*side + w*top.
    float k[9][3];  // k[1] ... k[8]
    const float sign[9][3] = {{0, 0, 0},  {1, 1, 1},  {1, -1, 1},  {1, -1, -1}, {1, 1, -1},
                              {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}};
    for (int i = 1; i <= 8; ++i)
        for (int c = 0; c < 3; ++c)
            k[i][c] = P[c] + sign[i][0] * s * t.heading[c] + sign[i][1] * w * t.side[c] + sign[i][2] * w * t.top[c];
    // Normals are not unit length: each one is the offset from the centre to its face. For
    // example, n[0] = s*heading faces the quad {1,2,3,4}, whose corners all have heading sign +1.
    float n[6][3];
    for (int c = 0; c < 3; ++c) {
        n[0][c] = s * t.heading[c];
        n[1][c] = -w * t.side[c];
        n[2][c] = -w * t.top[c];
        n[3][c] = w * t.side[c];
        n[4][c] = w * t.top[c];
        n[5][c] = -s * t.heading[c];
    }
    static const int quads[6][4] = {{1, 2, 3, 4}, {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}, {1, 5, 6, 2}, {7, 6, 5, 8}};
    sink.start_box();
    // Six quads per box give 24 vertices.
    for (int q = 0; q < 6; ++q) sink.quad(n[q], k[quads[q][0]], k[quads[q][1]], k[quads[q][2]], k[quads[q][3]]);
}

template <class Sink>
void branch(turtle& t, Sink& sink, float g, float L, float angle_a, float angle_b) {
    // Children get L/2, L/2 and 0.8L, so the recursion always ends and its shape depends only on
    // L.
    if (L < 5.0f) return;
    const float s = g * L;
    const float h = 0.5f * L;
    // The box is centred on the entry point, and the move by s leaves the turtle at its far face.
    emit_box(t, sink, s, s / 10.0f);
    t.move_heading(s);
    // turn() overwrites t.saved_frame, so the tip's position and frame are copied locally before
    // any turn or recursive call.
    float p1[3], frame[9];
    std::memcpy(p1, t.position, sizeof p1);
    std::memcpy(frame, t.heading, sizeof(float) * 3);
    std::memcpy(frame + 3, t.side, sizeof(float) * 3);
    std::memcpy(frame + 6, t.top, sizeof(float) * 3);
    auto restore = [&] {
        std::memcpy(t.position, p1, sizeof p1);
        t.set_frame(frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7], frame[8]);
    };

    // Fork: tilt by angle_b about side, grow, then step back to the tip and turn -2*angle_b to the
    // mirrored side. Each branch call returns the turtle to its entry position and frame, which is
    // what makes the step back land on p1.
    t.turn(0.0f, angle_b, 0.0f);
    t.move_heading(g * h);
    branch(t, sink, g, h, angle_a, angle_b);
    t.move_heading(-g * h);
    t.turn(0.0f, -2.0f * angle_b, 0.0f);
    t.move_heading(g * h);
    branch(t, sink, g, h, angle_a, angle_b);

    restore();
    // Third branch: turned by angle_a about top, with length 0.8L.
    t.turn(0.0f, 0.0f, angle_a);
    const float next = 0.8f * L;
    t.move_heading(g * next);
    branch(t, sink, g, next, angle_a, angle_b);

    restore();
    // Back at the entry point with the entry frame, so callers see the turtle unchanged.
    t.move_heading(-g * L);
}

}  // namespace

void turtle::reset() {
    flags = 0;
    // Heading (0,-1,0), side (-1,0,0), top (0,0,-1).
    set_frame(0, -1, 0, -1, 0, 0, 0, 0, -1);
    set_position(0, 0, 0);
}

void turtle::set_position(float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

void turtle::set_frame(float hx, float hy, float hz, float sx, float sy, float sz, float tx, float ty, float tz) {
    heading[0] = hx, heading[1] = hy, heading[2] = hz;
    side[0] = sx, side[1] = sy, side[2] = sz;
    top[0] = tx, top[1] = ty, top[2] = tz;
}

void turtle::save_frame() {
    std::memcpy(saved_frame, heading, sizeof(float) * 3);
    std::memcpy(saved_frame + 3, side, sizeof(float) * 3);
    std::memcpy(saved_frame + 6, top, sizeof(float) * 3);
}

void turtle::move_heading(float d) { add_scaled(position, heading, d); }
void turtle::move_side(float d) { add_scaled(position, side, d); }
void turtle::move_top(float d) { add_scaled(position, top, d); }

void turtle::turn(float ax, float ay, float az) {
    save_frame();
    // The rotated unit axes become weights on the old frame. For example, with only ay, heading
    // becomes cos(ay)*heading + sin(ay)*top and side stays the same.
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (auto& axis : r) rotate_euler(axis, ax, ay, az);
    const float* h = saved_frame;
    const float* s = saved_frame + 3;
    const float* t = saved_frame + 6;
    float* out[3] = {heading, side, top};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) out[k][c] = r[k][0] * h[c] + r[k][1] * s[c] + r[k][2] * t[c];
}

void turtle::push_vertex(const float normal[3], const float pos[3]) {
    // Records are 15 floats. With no cursor, or with a record that would pass vertex_end, it
    // writes nothing, so a larger tree cannot overrun the array.
    if (!write_cursor || write_cursor + 15 > vertex_end) return;
    std::memcpy(write_cursor + 8, normal, sizeof(float) * 3);   // after tex (4) and colour (4)
    std::memcpy(write_cursor + 11, pos, sizeof(float) * 3);     // w stays 1
    write_cursor += 15;
}

void grow_tree(turtle& t, ogl_scene* scene, float L, float angle_a, float angle_b, float g, float green, float blue) {
    if (!scene) return;
    // The turtle steps back by this offset before growing and forward by it afterwards, so it ends
    // where it began.
    const float offset = (1.0f - g) * 0.75f * L;
    t.move_heading(-offset);
    ogl_quads* element = new ogl_quads;
    ogl_object* object = new ogl_object;
    ogl_material material;
    set_diffuse(&material, g, green, blue);

    element->begin();
    element_sink sink{element};
    branch(t, sink, g, L, angle_a, angle_b);
    element->compile();
    element->depth_test = true;
    element->set_front_material(&material);
    t.vertex_array = element->array;
    // vertex_end is set 15 floats per counted record past the array, and push_vertex checks
    // against it.
    t.vertex_end = element->array ? element->array + 15 * element->array_count : nullptr;
    // If adding fails, the element is deleted, but the object is still attached.
    if (!add_element(object, element)) delete element;
    scene->attach_object(object);
    t.move_heading(offset);
}

void regrow_tree_moves(turtle& t, float g, float L) {
    // Branch returns the turtle to its start, so only the outer offset moves and the first box's
    // out-and-back remain.
    if (!t.vertex_array) return;
    const float offset = (1.0f - g) * 0.75f * L;
    t.move_heading(-offset);
    // branch: out along the first box, and back from the point it left.
    if (L >= 5.0f) {
        t.move_heading(g * L);
        t.move_heading(-g * L);
    }
    t.move_heading(offset);
}

void regrow_tree(turtle& t, float g, float L, float angle_a, float angle_b) {
    if (!t.vertex_array) return;
    // Rewriting starts at the first record so that boxes land in the order they were built.
    t.write_cursor = t.vertex_array;
    const float offset = (1.0f - g) * 0.75f * L;
    t.move_heading(-offset);
    array_sink sink{&t};
    branch(t, sink, g, L, angle_a, angle_b);
    t.move_heading(offset);
}
