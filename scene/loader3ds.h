// Reader of 3D Studio release 4 scene files into an ogl_scene: the whole file
// is read into one buffer and its chunk tree walked in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "scene/ogl_list.h"

class ogl_scene;

// One chunk met by a walk: its identifier and the first byte of its header.
struct chunk3ds {
    uint16_t id;
    const unsigned char* chunk;
};

// Every read stays inside the buffer: a walk ends at a chunk whose length is
// below the 6-byte header or runs past its parent, strings end at their
// chunk's end, and counts are checked against the bytes that hold them.
// Damage gets log lines; whatever can be read is read and the show goes on.
class loader3ds {
public:
    unsigned char* buffer = nullptr;  // the whole file of the last read
    size_t size = 0;                  // bytes in buffer
    // False: textures of the scene's materials are created and configured
    // but not bound, so a read needs no GL context (the fuzzer reads so).
    bool bind_textures = true;
    // A walk met a chunk whose length is below 6 or runs past its parent.
    bool damaged = false;

    loader3ds() = default;
    ~loader3ds();
    loader3ds(const loader3ds&) = delete;
    loader3ds& operator=(const loader3ds&) = delete;

    // A new scene read from path (a data name, see platform/data_files.h),
    // logging to log; null on failure. The caller owns the scene.
    ogl_scene* read_scene(const char* path, std::ostream& log);
    // The same from bytes in memory (copied into buffer); name stands for the
    // path in the log and becomes the scene's name.
    ogl_scene* read_scene_bytes(const unsigned char* bytes, size_t count, const char* name, std::ostream& log);

    // Chunk walking. parent is a chunk inside buffer met by a walk (or the
    // main chunk at buffer); start is where its sub-chunks begin.
    //
    // The first chunk with identifier id at start or after it, before the
    // end of parent; null when there is none or the walk meets damage first.
    const unsigned char* find_chunk(const unsigned char* parent, uint16_t id, const unsigned char* start);
    // Every chunk with identifier id from start to the end of parent, in file order.
    ogl_list<chunk3ds> list_chunks(const unsigned char* parent, uint16_t id, const unsigned char* start);

    // Byte helpers bounded by a chunk met by a walk.
    // One past the chunk's last byte (the main chunk ends at the buffer's end
    // at the latest).
    const unsigned char* chunk_end(const unsigned char* chunk) const;
    // The chunk holds at least offset + count bytes.
    bool holds(const unsigned char* chunk, size_t offset, size_t count) const;
    // chunk + offset, or the chunk's end when the chunk is shorter.
    const unsigned char* at(const unsigned char* chunk, size_t offset) const;
    // The zero-terminated text at chunk + offset, ending at the chunk's end
    // when no zero comes first; *after (when given) is the address after the
    // terminating zero, or the chunk's end.
    std::string text_at(const unsigned char* chunk, size_t offset, const unsigned char** after = nullptr) const;

private:
    ogl_scene* parse(const char* name, std::ostream& log);
    void release();
};

// The text of a position track's flags: repeat mode, then ", lock X|Y|Z" and
// ", unlink X|Y|Z" when exactly one bit of the group is set.
void write_track_flags(uint16_t flags, std::ostream& log);
