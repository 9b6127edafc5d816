// Doubly linked list with a built-in cursor: the collection type of the whole
// scene model. Every insertion and walk moves the cursor; callers rely on where
// it is left (see each operation). Not thread-safe.
#pragma once
#include <cstdint>

template <typename T>
class ogl_list {
public:
    struct node {
        node* next;
        node* prev;
        T value;
    };

    node* head = nullptr;
    node* tail = nullptr;
    node* cursor = nullptr;
    int32_t count = 0;

    ogl_list() = default;
    // Appends every value of other in order; the cursor ends on the last node.
    ogl_list(const ogl_list& other) {
        for (node* n = other.head; n; n = n->next) append(n->value);
    }
    ogl_list& operator=(const ogl_list&) = delete;
    ~ogl_list() { clear(); }

    node* append(const T& value) {
        node* n = new node{nullptr, tail, value};
        if (tail) tail->next = n; else head = n;
        tail = n;
        cursor = n;
        ++count;
        return n;
    }

    node* prepend(const T& value) {
        node* n = new node{head, nullptr, value};
        if (head) head->prev = n; else tail = n;
        head = n;
        cursor = n;
        ++count;
        return n;
    }

    // Before the cursor's node; with no cursor on a non-empty list, at the tail.
    node* insert(const T& value) {
        if (!head) return append(value);
        if (!cursor) return append(value);
        if (cursor == head) return prepend(value);
        node* n = new node{cursor, cursor->prev, value};
        cursor->prev->next = n;
        cursor->prev = n;
        cursor = n;
        ++count;
        return n;
    }

    // Removes the cursor's node; a middle node moves the cursor to the next one.
    void remove() {
        if (!cursor) return;
        if (cursor == tail) { remove_last(); return; }
        if (cursor == head) { remove_first(); return; }
        node* n = cursor;
        n->prev->next = n->next;
        n->next->prev = n->prev;
        cursor = n->next;
        delete n;
        --count;
    }

    void remove_first() {
        if (!head) return;
        node* n = head;
        head = n->next;
        if (head) head->prev = nullptr; else tail = nullptr;
        delete n;
        --count;
        cursor = head;
    }

    void remove_last() {
        if (!tail) return;
        node* n = tail;
        tail = n->prev;
        if (tail) tail->next = nullptr; else head = nullptr;
        delete n;
        --count;
        cursor = tail;
    }

    void rewind() { cursor = head; }
    void to_last() { cursor = tail; }
    void next() { if (cursor) cursor = cursor->next; }

    // Moves the cursor to node number index; out of range leaves it alone,
    // zero or below puts it on the head.
    void seek(int32_t index) {
        if (!head || index >= count) return;
        cursor = head;
        for (int32_t i = 0; i < index; ++i) cursor = cursor->next;
    }

    void clear() {
        node* n = head;
        while (n) {
            node* following = n->next;
            delete n;
            n = following;
        }
        head = tail = cursor = nullptr;
        count = 0;
    }

    // A new array of count values in list order (the caller delete[]s it);
    // the walk leaves the cursor null.
    T* to_array() {
        T* out = new T[count];
        int32_t i = 0;
        for (cursor = head; cursor; cursor = cursor->next) out[i++] = cursor->value;
        return out;
    }
};
