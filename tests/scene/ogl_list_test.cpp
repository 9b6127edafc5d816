// The cursor list: structural invariants and the cursor's position after
// every operation, over a table of operation sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/ogl_list.h"

namespace {

using int_list = ogl_list<int>;

// count = reachable nodes both ways, head/tail null iff empty, prev/next
// agree, the cursor is null or one of the nodes.
void expect_invariants(const int_list& l, const std::string& where) {
    // Labels every failure below with the step being checked.
    SCOPED_TRACE(where);
    // Head and tail must be null exactly when the count is zero.
    ASSERT_EQ(l.head == nullptr, l.count == 0);
    ASSERT_EQ(l.tail == nullptr, l.count == 0);
    int forward = 0;
    bool cursor_found = l.cursor == nullptr;
    const int_list::node* last = nullptr;
    for (const int_list::node* n = l.head; n; n = n->next) {
        // This bound stops the forward walk on a cycle: once the walk passes count nodes, the
        // assertion aborts.
        ASSERT_LE(forward, l.count) << "cycle or count too small";
        // Each node's prev must be the node visited before it, and the head's prev must be null.
        ASSERT_EQ(n->prev, last) << "prev link broken at node " << forward;
        if (n == l.cursor) cursor_found = true;
        last = n;
        ++forward;
    }
    EXPECT_EQ(forward, l.count);
    EXPECT_EQ(last, l.tail);
    int backward = 0;
    // The backward walk stops after count + 1 nodes, so a cycle in the prev links cannot loop
    // forever.
    for (const int_list::node* n = l.tail; n && backward <= l.count; n = n->prev) ++backward;
    EXPECT_EQ(backward, l.count);
    EXPECT_TRUE(cursor_found) << "cursor is not a node of the list";
}

std::vector<int> values_of(const int_list& l) {
    std::vector<int> out;
    for (const int_list::node* n = l.head; n; n = n->next) out.push_back(n->value);
    return out;
}

// The order must match the names in op_name, which are indexed by each enumerator's value.
enum class op { append, prepend, insert, remove, remove_first, remove_last, rewind, to_last, seek, clear, to_array };

const char* op_name(op o) {
    static const char* names[] = {"append", "prepend", "insert", "remove", "remove_first", "remove_last",
                                  "rewind", "to_last", "seek", "clear", "to_array"};
    // Adding an op needs a name at the same position, or the trace labels shift.
    return names[static_cast<int>(o)];
}

struct step {
    op what;
    int arg;                    // value to add, or seek index
    std::vector<int> contents;  // list after the step, head first
    // Because 0 stands for a null cursor, the sequences never store the value 0.
    int cursor;                 // value under the cursor after the step; 0 = null
};

struct sequence {
    const char* name;
    std::vector<step> steps;
};

void run(int_list& l, const step& s) {
    switch (s.what) {
    case op::append: l.append(s.arg); break;
    case op::prepend: l.prepend(s.arg); break;
    case op::insert: l.insert(s.arg); break;
    case op::remove: l.remove(); break;
    case op::remove_first: l.remove_first(); break;
    case op::remove_last: l.remove_last(); break;
    case op::rewind: l.rewind(); break;
    case op::to_last: l.to_last(); break;
    case op::seek: l.seek(s.arg); break;
    case op::clear: l.clear(); break;
    // The array is freed at once; the step is used for its effect of leaving the cursor null,
    // which gives later steps a list without a cursor.
    case op::to_array: delete[] l.to_array(); break;
    }
}

// The expected cursor rules are these. insert puts the value before the cursor, or at the tail
// when there is none, and moves onto it. remove moves to the following node, or to the new tail.
// remove_first and remove_last move to the new head and the new tail. seek past the end leaves the
// cursor where it was, and a negative index lands on the head.
const std::vector<sequence> kSequences = {
    {"append moves tail and cursor, keeps head",
     {{op::append, 1, {1}, 1}, {op::append, 2, {1, 2}, 2}, {op::append, 3, {1, 2, 3}, 3}}},
    {"prepend moves head and cursor",
     {{op::prepend, 1, {1}, 1}, {op::prepend, 2, {2, 1}, 2}, {op::append, 3, {2, 1, 3}, 3}}},
    {"insert before the cursor, at the head, on empty",
     {{op::insert, 1, {1}, 1},
      {op::insert, 2, {2, 1}, 2},
      {op::to_last, 0, {2, 1}, 1},
      {op::insert, 3, {2, 3, 1}, 3},
      {op::insert, 4, {2, 4, 3, 1}, 4},
      {op::rewind, 0, {2, 4, 3, 1}, 2},
      {op::insert, 5, {5, 2, 4, 3, 1}, 5}}},
    {"insert without cursor appends",
     {{op::append, 1, {1}, 1}, {op::append, 2, {1, 2}, 2}, {op::to_array, 0, {1, 2}, 0}, {op::insert, 3, {1, 2, 3}, 3}}},
    {"remove a middle node moves to the following one",
     {{op::append, 1, {1}, 1},
      {op::append, 2, {1, 2}, 2},
      {op::append, 3, {1, 2, 3}, 3},
      {op::seek, 1, {1, 2, 3}, 2},
      {op::remove, 0, {1, 3}, 3}}},
    {"remove the only node empties the list",
     {{op::append, 1, {1}, 1}, {op::remove, 0, {}, 0}, {op::remove, 0, {}, 0}}},
    {"remove the tail of two leaves head = tail = cursor",
     {{op::append, 1, {1}, 1}, {op::append, 2, {1, 2}, 2}, {op::remove, 0, {1}, 1}}},
    {"remove the head moves to the new head",
     {{op::append, 1, {1}, 1}, {op::append, 2, {1, 2}, 2}, {op::rewind, 0, {1, 2}, 1}, {op::remove, 0, {2}, 2}}},
    {"remove without cursor does nothing",
     {{op::append, 1, {1}, 1}, {op::to_array, 0, {1}, 0}, {op::remove, 0, {1}, 0}}},
    {"remove_first and remove_last down to empty",
     {{op::append, 1, {1}, 1},
      {op::append, 2, {1, 2}, 2},
      {op::append, 3, {1, 2, 3}, 3},
      {op::append, 4, {1, 2, 3, 4}, 4},
      {op::remove_first, 0, {2, 3, 4}, 2},
      {op::remove_last, 0, {2, 3}, 3},
      {op::remove_last, 0, {2}, 2},
      {op::remove_first, 0, {}, 0},
      {op::remove_first, 0, {}, 0},
      {op::remove_last, 0, {}, 0}}},
    {"seek in range, beyond the end, below zero",
     {{op::append, 1, {1}, 1},
      {op::append, 2, {1, 2}, 2},
      {op::append, 3, {1, 2, 3}, 3},
      {op::seek, 0, {1, 2, 3}, 1},
      {op::seek, 2, {1, 2, 3}, 3},
      {op::seek, 1, {1, 2, 3}, 2},
      {op::seek, 3, {1, 2, 3}, 2},
      {op::seek, 99, {1, 2, 3}, 2},
      {op::seek, -1, {1, 2, 3}, 1}}},
    {"moves on an empty list do nothing",
     {{op::rewind, 0, {}, 0}, {op::to_last, 0, {}, 0}, {op::seek, 0, {}, 0}, {op::to_array, 0, {}, 0}}},
    {"clear and reuse",
     {{op::append, 1, {1}, 1},
      {op::append, 2, {1, 2}, 2},
      {op::clear, 0, {}, 0},
      {op::prepend, 3, {3}, 3},
      {op::to_last, 0, {3}, 3}}},
};

// Each sequence starts on a fresh list, and invariants, contents and cursor are checked after
// every step.
TEST(OglList, SequencesKeepInvariantsAndCursor) {
    for (const sequence& seq : kSequences) {
        SCOPED_TRACE(seq.name);
        int_list l;
        expect_invariants(l, "constructed");
        EXPECT_EQ(l.cursor, nullptr);
        for (size_t i = 0; i < seq.steps.size(); ++i) {
            const step& s = seq.steps[i];
            const std::string where = "step " + std::to_string(i) + " " + op_name(s.what) + "(" +
                                      std::to_string(s.arg) + ")";
            run(l, s);
            expect_invariants(l, where);
            EXPECT_EQ(values_of(l), s.contents) << where;
            // The three-way check avoids dereferencing a null cursor when one was expected.
            if (s.cursor == 0)
                EXPECT_EQ(l.cursor, nullptr) << where;
            else if (l.cursor)
                EXPECT_EQ(l.cursor->value, s.cursor) << where;
            else
                ADD_FAILURE() << where << ": cursor null, expected on " << s.cursor;
        }
    }
}

// to_array returns a new[] array holding count values, head first, which the caller frees with
// delete[]. The count stays the same.
TEST(OglList, ToArrayCopiesInOrderAndLeavesCursorNull) {
    int_list l;
    for (int v : {4, 5, 6}) l.append(v);
    int* a = l.to_array();
    EXPECT_EQ(a[0], 4);
    EXPECT_EQ(a[1], 5);
    EXPECT_EQ(a[2], 6);
    delete[] a;
    EXPECT_EQ(l.cursor, nullptr);
    EXPECT_EQ(l.count, 3);
}

// The copy appends each value in turn, so its cursor ends on its own tail. The source keeps the
// head cursor that rewind gave it.
TEST(OglList, CopyConstructionAppendsInOrder) {
    int_list source;
    for (int v : {7, 8, 9}) source.append(v);
    source.rewind();
    int_list copy(source);
    expect_invariants(copy, "copy");
    EXPECT_EQ(values_of(copy), (std::vector<int>{7, 8, 9}));
    ASSERT_NE(copy.cursor, nullptr);
    EXPECT_EQ(copy.cursor, copy.tail);
    EXPECT_NE(copy.head, source.head);          // own nodes
    EXPECT_EQ(source.cursor, source.head);      // the source is not walked with its cursor

    int_list empty;
    int_list empty_copy(empty);
    expect_invariants(empty_copy, "empty copy");
    EXPECT_EQ(empty_copy.cursor, nullptr);
}

// Values held by value are owned by the list: an owning T is released with its node.
TEST(OglList, ReleasesOwnedValues) {
    // Counts living instances through a shared counter: constructing or copying adds one, and
    // destroying or overwriting removes one.
    struct counted {
        int* live;
        explicit counted(int* l = nullptr) : live(l) { if (live) ++*live; }
        counted(const counted& o) : live(o.live) { if (live) ++*live; }
        counted& operator=(const counted& o) {
            if (live) --*live;
            live = o.live;
            if (live) ++*live;
            return *this;
        }
        ~counted() { if (live) --*live; }
    };
    int live = 0;
    {
        ogl_list<counted> l;
        // The temporary is destroyed after the call, so after three adds only the three copies
        // held by the list remain.
        l.append(counted(&live));
        l.prepend(counted(&live));
        l.insert(counted(&live));
        EXPECT_EQ(live, 3);
        // The cursor is on the inserted value, so remove releases exactly one.
        l.remove();
        EXPECT_EQ(live, 2);
        l.remove_last();
        EXPECT_EQ(live, 1);
        l.append(counted(&live));
        l.clear();
        EXPECT_EQ(live, 0);
        // This value is left in the list on purpose; the list's destructor must release it, as the
        // check after the scope shows.
        l.append(counted(&live));
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
