// 3D Studio reader: reading the file, walking its chunk tree within bounds,
// and building the scene's ambient colour, materials, objects, lights,
// cameras and camera paths, with the reader's progress log.
#include "scene/loader3ds.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ogl/camera.h"
#include "ogl/track.h"
#include "platform/data_files.h"
#include "scene/bytes_le.h"
#include "scene/format3ds.h"
#include "scene/mesh_import.h"
#include "scene/ogl_log.h"
#include "scene/scene.h"

using ogl_log::endl;
using namespace format3ds;

namespace {

// The material colour chunks: where they sit, how the log names them, which
// setter takes them.
struct material_color {
    uint16_t id;
    const char* label;
    void (*set)(ogl_material*, float, float, float);
};
const material_color material_colors[] = {
    {ID_MAT_AMBIENT, "     Ambient color: (", &set_ambient},
    {ID_MAT_DIFFUSE, "     Diffuse color: (", &set_diffuse},
    {ID_MAT_SPECULAR, "     Specular color: (", &set_specular},
};

// The two kinds of keyframer node: their log line and the camera vector they animate.
struct node_kind {
    uint16_t id;
    const char* label;
    void (ogl_camera_target::*attach)(ogl_dvector3f*);
};
const node_kind node_kinds[] = {
    {ID_KF_CAMERA_NODE, "Camera origin info block:", &ogl_camera_target::set_eye},
    {ID_KF_TARGET_NODE, "Camera target info block:", &ogl_camera_target::set_target},
};

// A float colour component as the log writes it: times 256, truncated
// toward zero (1.0 gives 256). Values outside int's range are clamped, NaN gives 0.
int times_256(float c) {
    const double v = static_cast<double>(c) * 256.0;
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// The three floats of a 0x0010 colour chunk inside parent, or false.
bool read_color_f(loader3ds& l, const unsigned char* parent, const unsigned char* start, float rgb[3]) {
    const unsigned char* q = l.find_chunk(parent, ID_COLOR_F, start);
    if (!q || !l.holds(q, 6, 12)) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = bytes_le::f32(q + 6 + 4 * i);
    return true;
}

void write_point(std::ostream& log, const char* label, const unsigned char* p) {
    log << label << static_cast<double>(bytes_le::f32(p)) << ", " << static_cast<double>(bytes_le::f32(p + 4))
        << ", " << static_cast<double>(bytes_le::f32(p + 8)) << ")" << endl;
}

void read_material(loader3ds& l, ogl_scene* scene, const unsigned char* block, std::ostream& log) {
    const unsigned char* name_chunk = l.find_chunk(block, ID_MAT_NAME, l.at(block, 6));
    if (!name_chunk) {
        log << "  Material block without a name: skipped." << endl;
        return;
    }
    const std::string name = l.text_at(name_chunk, 6);
    log << "  \"" << name << "\":" << endl;
    ogl_material* m = scene->add_material(name.c_str());

    for (const material_color& mc : material_colors) {
        const unsigned char* x = l.find_chunk(block, mc.id, l.at(block, 6));
        if (!x) continue;
        const unsigned char* q = l.find_chunk(x, ID_COLOR_24, l.at(x, 6));
        if (!q || !l.holds(q, 6, 3)) continue;
        const unsigned r = q[6], g = q[7], b = q[8];
        log << mc.label << r << ", " << g << ", " << b << ")" << endl;
        mc.set(m, static_cast<float>(r / 255.0), static_cast<float>(g / 255.0), static_cast<float>(b / 255.0));
    }

    if (const unsigned char* x = l.find_chunk(block, ID_MAT_TRANSPARENCY, l.at(block, 6))) {
        const unsigned char* q = l.find_chunk(x, ID_PERCENT, l.at(x, 6));
        if (q && l.holds(q, 6, 2)) log << "     Transparency: " << bytes_le::u16(q + 6) << "%" << endl;
    }

    if (const unsigned char* x = l.find_chunk(block, ID_MAT_TEXMAP, l.at(block, 6))) {
        if (const unsigned char* f = l.find_chunk(x, ID_MAT_MAPNAME, l.at(x, 6))) {
            // Any length: the name is opened through the data-name mapping,
            // which keeps it inside the data folder.
            const std::string path = "data\\" + l.text_at(f, 6);
            log << "     Diffuse map: \"" << path << "\"" << endl;
            ogl_texture* t = scene->add_texture(path.c_str());
            t->min_filter = GL_LINEAR;  // the default samples mipmap levels, which are never defined
            t->mag_filter = GL_LINEAR;
            t->params_dirty = true;
            if (l.bind_textures) t->bind();
            m->texture = t;
        }
    }
}

void read_light(loader3ds& l, ogl_scene* scene, const char* name, const unsigned char* light, std::ostream& log) {
    log << "A light." << endl;
    const float x = bytes_le::f32(light + 6), y = bytes_le::f32(light + 10), z = bytes_le::f32(light + 14);
    float rgb[3];
    const bool colored = read_color_f(l, light, l.at(light, 18), rgb);
    write_point(log, "     Position: (", light + 6);
    if (colored)
        log << "     Color: (" << times_256(rgb[0]) << ", " << times_256(rgb[1]) << ", " << times_256(rgb[2]) << ")"
            << endl;
    ogl_light* g = scene->add_light(name);
    set_position(g, x, y, z);
    if (colored) set_diffuse(g, rgb[0], rgb[1], rgb[2]);
}

ogl_camera_target_3DS* read_camera(ogl_scene* scene, const char* name, const unsigned char* k, std::ostream& log) {
    log << "A camera." << endl;
    ogl_camera_target_3DS* camera = new ogl_camera_target_3DS;
    camera->set_name(name);
    scene->attach_camera(camera);
    write_point(log, "     Origin: (", k + 6);
    camera->set_eye(bytes_le::f32(k + 6), bytes_le::f32(k + 10), bytes_le::f32(k + 14));
    write_point(log, "     Target: (", k + 18);
    camera->set_target(bytes_le::f32(k + 18), bytes_le::f32(k + 22), bytes_le::f32(k + 26));
    log << "    Bank: " << static_cast<double>(bytes_le::f32(k + 30)) << endl;
    log << "    Lens: " << static_cast<double>(bytes_le::f32(k + 34)) << endl;
    return camera;
}

// Object blocks: a mesh, a light or a camera; blocks with none of them create
// nothing and leave the log line open for the next block.
void read_objects(loader3ds& l, ogl_scene* scene, const unsigned char* editor,
                  std::vector<ogl_camera_target_3DS*>& cameras, std::ostream& log) {
    log << " Object blocks:" << endl;
    if (editor) {
        ogl_list<chunk3ds> blocks = l.list_chunks(editor, ID_OBJECT, l.at(editor, 6));
        for (auto* n = blocks.head; n; n = n->next) {
            const unsigned char* b = n->value.chunk;
            const unsigned char* sub = nullptr;
            const std::string name = l.text_at(b, 6, &sub);
            log << "  \"" << name << "\" ";
            const unsigned char* c = nullptr;
            if (l.find_chunk(b, ID_TRIANGLE_MESH, sub))
                import_mesh(l, scene, log, b, name.c_str(), sub);
            else if ((c = l.find_chunk(b, ID_LIGHT, sub)) && l.holds(c, 6, 12))
                read_light(l, scene, name.c_str(), c, log);
            else if ((c = l.find_chunk(b, ID_CAMERA, sub)) && l.holds(c, 6, 32))
                cameras.push_back(read_camera(scene, name.c_str(), c, log));
        }
    }
    log << endl;
}

// One camera or camera-target node: its log lines and, when a camera read
// from this file has the node's name, the sampled track as that camera's path.
void read_node(loader3ds& l, const node_kind& kind, const unsigned char* node, int64_t first_frame, int64_t frames,
               const std::vector<ogl_camera_target_3DS*>& cameras, std::ostream& log) {
    log << kind.label << endl;
    const unsigned char* header = l.find_chunk(node, ID_KF_NODE_HEADER, l.at(node, 6));
    if (!header) {
        log << "  No node header: node skipped." << endl;
        return;
    }
    const std::string name = l.text_at(header, 6);
    log << "  Camera: " << name << endl;
    const unsigned char* track = l.find_chunk(node, ID_KF_POSITION_TRACK, l.at(node, 6));
    if (!track) return;
    if (!l.holds(track, 6, 14)) {
        log << "    Position track too short: skipped." << endl;
        return;
    }
    log << "    track type: ";
    write_track_flags(bytes_le::u16(track + 6), log);
    log << endl;
    const int32_t key_count = bytes_le::i32(track + 16);
    log << "    keys: " << key_count << endl;
    const unsigned char* keys = track + 20;
    const unsigned char* end = l.chunk_end(track);
    const int32_t fit = keys_in_track(key_count, keys, end);
    if (fit < key_count) log << "    Only " << fit << " keys lie inside the track." << endl;

    // The first camera of the name takes the path; a track no camera takes is not sampled.
    for (ogl_camera_target_3DS* camera : cameras) {
        if (camera->name != name.c_str()) continue;
        if (ogl_dvector3f_linear_framed* path = sample_track(frames, key_count, keys, end, first_frame))
            (camera->*kind.attach)(path);
        break;
    }
}

void read_keyframer(loader3ds& l, const unsigned char* main_chunk, const std::vector<ogl_camera_target_3DS*>& cameras,
                    std::ostream& log) {
    const unsigned char* k = l.find_chunk(main_chunk, ID_KEYFRAMER, l.at(main_chunk, 6));
    if (!k) return;
    log << "Keyframer data:" << endl << endl;
    const unsigned char* segment = l.find_chunk(k, ID_KF_SEGMENT, l.at(k, 6));
    if (!segment || !l.holds(segment, 6, 8)) return;
    const int32_t start = bytes_le::i32(segment + 6);
    const int32_t end = bytes_le::i32(segment + 10);
    log << "Frames: " << start << " to " << end << "." << endl;
    const int64_t frames = static_cast<int64_t>(end) - start;
    if (frames > max_track_frames) log << "Segment too long to sample: cameras keep their fixed points." << endl;
    for (const node_kind& kind : node_kinds) {
        ogl_list<chunk3ds> nodes = l.list_chunks(k, kind.id, l.at(k, 6));
        for (auto* n = nodes.head; n; n = n->next) read_node(l, kind, n->value.chunk, start, frames, cameras, log);
    }
}

// The validated chunk at p before end, or null at the end of the level or at
// damage (too short to hold a header, length below 6 or past end).
const unsigned char* chunk_at(const unsigned char* p, const unsigned char* end, bool& damaged) {
    if (p >= end) return nullptr;
    if (end - p < 6) {
        damaged = true;
        return nullptr;
    }
    const uint32_t length = bytes_le::u32(p + 2);
    if (length < 6 || length > static_cast<size_t>(end - p)) {
        damaged = true;
        return nullptr;
    }
    return p;
}

}  // namespace

loader3ds::~loader3ds() { release(); }

void loader3ds::release() {
    delete[] buffer;
    buffer = nullptr;
    size = 0;
    damaged = false;
}

const unsigned char* loader3ds::chunk_end(const unsigned char* chunk) const {
    const unsigned char* buffer_end = buffer + size;
    if (!buffer || chunk < buffer || chunk >= buffer_end || buffer_end - chunk < 6) return chunk;
    const uint32_t length = bytes_le::u32(chunk + 2);
    if (length < 6 || length > static_cast<size_t>(buffer_end - chunk)) return buffer_end;
    return chunk + length;
}

bool loader3ds::holds(const unsigned char* chunk, size_t offset, size_t count) const {
    return static_cast<size_t>(chunk_end(chunk) - chunk) >= offset + count;
}

const unsigned char* loader3ds::at(const unsigned char* chunk, size_t offset) const {
    const size_t length = static_cast<size_t>(chunk_end(chunk) - chunk);
    return chunk + (offset < length ? offset : length);
}

std::string loader3ds::text_at(const unsigned char* chunk, size_t offset, const unsigned char** after) const {
    const unsigned char* p = at(chunk, offset);
    const unsigned char* end = chunk_end(chunk);
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    const unsigned char* stop = zero ? static_cast<const unsigned char*>(zero) : end;
    if (after) *after = zero ? stop + 1 : end;
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p));
}

const unsigned char* loader3ds::find_chunk(const unsigned char* parent, uint16_t id, const unsigned char* start) {
    const unsigned char* end = chunk_end(parent);
    if (start < parent || start > end) return nullptr;
    for (const unsigned char* p = start; (p = chunk_at(p, end, damaged)); p += bytes_le::u32(p + 2))
        if (bytes_le::u16(p) == id) return p;
    return nullptr;
}

ogl_list<chunk3ds> loader3ds::list_chunks(const unsigned char* parent, uint16_t id, const unsigned char* start) {
    ogl_list<chunk3ds> found;
    const unsigned char* end = chunk_end(parent);
    if (start < parent || start > end) return found;
    for (const unsigned char* p = start; (p = chunk_at(p, end, damaged)); p += bytes_le::u32(p + 2))
        if (bytes_le::u16(p) == id) found.append(chunk3ds{id, p});
    return found;
}

ogl_scene* loader3ds::read_scene(const char* path, std::ostream& log) {
    release();
    log << endl;
    FILE* file = platform::open_data_file(path, "rb");
    if (!file) {
        log << "3DS Loader: error: Input file not found" << endl;
        return nullptr;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        log << "3DS Loader: error: Input file not found" << endl;
        return nullptr;
    }
    buffer = new unsigned char[static_cast<size_t>(length)];
    size = std::fread(buffer, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    return parse(path, log);
}

ogl_scene* loader3ds::read_scene_bytes(const unsigned char* bytes, size_t count, const char* name,
                                       std::ostream& log) {
    release();
    log << endl;
    buffer = new unsigned char[count];
    if (count > 0) std::memcpy(buffer, bytes, count);
    size = count;
    return parse(name, log);
}

ogl_scene* loader3ds::parse(const char* name, std::ostream& log) {
    log << "3DS Loader: Processing \"" << name << "\":" << endl;
    // The only check of the file's form; a file too short to hold the main
    // chunk's header fails it too.
    if (size < 6 || bytes_le::u16(buffer) != ID_MAIN) {
        log << "3DS Loader: error: This is not a valid 3D Studio r4 mesh." << endl;
        return nullptr;
    }
    ogl_scene* scene = new ogl_scene(name);
    const unsigned char* main_chunk = buffer;
    // A main chunk whose length lies ends at the end of the file.
    const uint32_t main_length = bytes_le::u32(buffer + 2);
    if (main_length < 6 || main_length > size) damaged = true;

    const unsigned char* editor = find_chunk(main_chunk, ID_EDITOR, at(main_chunk, 6));
    if (editor) {
        float rgb[3];
        const unsigned char* a = find_chunk(editor, ID_AMBIENT_LIGHT, at(editor, 6));
        if (a && read_color_f(*this, a, at(a, 6), rgb)) {
            log << " Ambient color: (" << times_256(rgb[0]) << ", " << times_256(rgb[1]) << ", "
                << times_256(rgb[2]) << ")" << endl;
            scene->set_ambient(rgb[0], rgb[1], rgb[2]);
        }
    }

    log << " Material blocks: " << endl;
    if (editor) {
        ogl_list<chunk3ds> blocks = list_chunks(editor, ID_MATERIAL, at(editor, 6));
        for (auto* n = blocks.head; n; n = n->next) read_material(*this, scene, n->value.chunk, log);
    }

    std::vector<ogl_camera_target_3DS*> cameras;  // the cameras of this file, in reading order
    read_objects(*this, scene, editor, cameras, log);
    read_keyframer(*this, main_chunk, cameras, log);

    if (damaged) log << "3DS Loader: warning: damaged chunks were skipped; the scene holds what could be read." << endl;
    return scene;
}

void write_track_flags(uint16_t flags, std::ostream& log) {
    // By repeat mode (TRACK_SINGLE, none, TRACK_REPEAT, TRACK_LOOP), and by
    // the three bits of a group (x, y, z in a row): one axis is named only
    // when its bit is the group's only one.
    static const char* const repeat[4] = {"single", "", "repeat", "loop"};
    static const char* const lock[8] = {"", ", lock X", ", lock Y", "", ", lock Z", "", "", ""};
    static const char* const unlink[8] = {"", ", unlink X", ", unlink Y", "", ", unlink Z", "", "", ""};
    log << repeat[flags & TRACK_REPEAT_MODE] << lock[(flags / TRACK_LOCK_X) & 7]
        << unlink[(flags / TRACK_UNLINK_X) & 7];
}
