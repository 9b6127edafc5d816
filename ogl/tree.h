// A branching tree of boxes grown by a recursive turtle into one quads
// element, and regrown in place (no allocation) with new growth and angles.
#pragma once

class ogl_scene;

struct turtle {
    int flags = 0;            // bit 0 can be set and cleared; nothing reads it
    float heading[3];         // direction in which branches grow
    float side[3];            // axis of the fork turns
    float top[3];             // axis of the continuing branch's turn
    float position[3];
    float saved_frame[9] = {};  // the frame before the last turn
    float* vertex_array = nullptr;  // the tree element's compiled array (not owned)
    float* write_cursor = nullptr;  // next record rewritten by regrow_tree
    float* vertex_end = nullptr;    // end of the compiled array: regrowing never writes past it

    turtle() { reset(); }
    void reset();
    void set_position(float x, float y, float z);
    void set_frame(float hx, float hy, float hz, float sx, float sy, float sz, float tx, float ty, float tz);
    void save_frame();
    void set_flag() { flags |= 1; }
    void clear_flag() { flags &= ~1; }
    void move_heading(float d);
    void move_side(float d);
    void move_top(float d);
    // Turns the frame about its own axes: ay about side, az about top.
    void turn(float ax, float ay, float az);
    // Overwrites normal and position of the record at write_cursor, then advances it.
    void push_vertex(const float normal[3], const float position[3]);
};

// Builds the tree (length L, third-branch angle angle_a, fork angle angle_b,
// growth g) into a new mesh object appended to the scene's objects; the
// branches' diffuse colour is (g, green, blue). The turtle ends where it began.
void grow_tree(turtle& t, ogl_scene* scene, float L, float angle_a, float angle_b, float g, float green, float blue);

// Rewrites the built tree's vertices for new growth and angles. L must be the
// length it was grown with (the number of boxes depends on L alone).
void regrow_tree(turtle& t, float g, float L, float angle_a, float angle_b);

// Moves the turtle exactly as regrow_tree with the same g and L does (its
// position comes back to where it was up to rounding), writing no vertex:
// regrowths whose shape nobody sees cost nothing, and a later regrow_tree
// still starts where it would have.
void regrow_tree_moves(turtle& t, float g, float L);
