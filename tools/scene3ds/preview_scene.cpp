// preview_scene: renders the town from each camera at a few path positions,
// the way the fly-throughs draw it (lights, front materials, modulated
// textures, fog, 60 x 45 degree frustum), and writes one contact sheet per
// camera as a PNG. Textures come from a data folder when given; else flat colours.
// With --show the town goes through its bytes and the show's own reader,
// cameras and scene drawing instead (the reader's log goes to OUT_DIR/scene_log.txt).
//
//   preview_scene [--show] OUT_DIR [DATA_DIR]
#include <GL/gl.h>
#include <dirent.h>
#include <png.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ogl/camera.h"
#include "platform/data_files.h"
#include "platform/window.h"
#include "scene/loader3ds.h"
#include "scene/scene.h"
#include "tools/scene3ds/town.h"

using namespace scene3ds;

namespace {

const int SHEET_W = 1280, SHEET_H = 960;   // 2 x 2 views of 640 x 480
// Fractions of each camera's path, one per view: view 0 lands top left, 1 top right, 2 bottom left
// and 3 bottom right, since the viewport y in main counts from the bottom of the sheet.
const float PATHS[4] = {0.02f, 0.42f, 0.70f, 0.99f};

// The keyframe sampler of the show: Hermite through the keys with the show's
// tangents, one sample per frame of the segment.
std::vector<vec3> sample_track(const std::vector<key>& keys, int frames) {
    // Needs at least two keys. With three or more keys, the first frame's tangent is the forward
    // difference, pushed further out by how the next key bends away, and the last key's tangent is
    // built the same way at its end.
    const size_t n = keys.size();
    std::vector<vec3> tangent(n);
    // P(i, c) reads coordinate c (0 = x, 1 = y, 2 = z) of key i; T holds three floats per key, at
    // T[i * 3 + c].
    auto P = [&](size_t i, int c) { return c == 0 ? keys[i].position.x : c == 1 ? keys[i].position.y : keys[i].position.z; };
    std::vector<float> T(n * 3);
    for (int c = 0; c < 3; ++c) {
        // Two keys give both ends the same tangent, half their difference, so the curve is an even
        // cubic between them.
        if (n == 2) {
            T[c] = T[3 + c] = 0.5f * (P(1, c) - P(0, c));
            continue;
        }
        // Worked example on one axis with keys at 0, 10 and 30: T0 = 15 - 15 = 0, T1 = 0.5 * (30 -
        // 10) = 10 and T2 = 30 - 15 = 15.
        T[c] = 1.5f * (P(1, c) - P(0, c)) - 0.5f * (P(2, c) - P(0, c));
        T[(n - 1) * 3 + c] = 1.5f * (P(n - 1, c) - P(n - 2, c)) - 0.5f * (P(n - 1, c) - P(n - 3, c));
        // Inner keys take half the step to the next key, not a difference centred on the key.
        for (size_t i = 1; i + 1 < n; ++i) T[i * 3 + c] = 0.5f * (P(i + 1, c) - P(i, c));
    }
    std::vector<vec3> out(frames);
    // k is the segment in use; it only moves forward, one key per frame at most, as the frames
    // climb.
    size_t k = 0;
    for (int i = 0; i < frames; ++i) {
        float v[3];
        // Frames past the last key hold its position.
        if (i > keys[n - 1].frame) {
            for (int c = 0; c < 3; ++c) v[c] = P(n - 1, c);
        } else {
            // The test is a strict greater-than, so a frame that falls on a key ends the earlier
            // segment with u = 1 and lands exactly on that key.
            if (i > keys[k + 1].frame) ++k;
            const float u = static_cast<float>(i - keys[k].frame) / (keys[k + 1].frame - keys[k].frame);
            // Cubic Hermite weights: at u = 0 only h1 is 1 (start key), at u = 1 only h3 is 1 (end
            // key); h2 and h4 scale the two tangents.
            const float h1 = 2 * u * u * u - 3 * u * u + 1, h2 = u * u * u - 2 * u * u + u;
            const float h3 = -2 * u * u * u + 3 * u * u, h4 = u * u * u - u * u;
            for (int c = 0; c < 3; ++c)
                v[c] = h1 * P(k, c) + h2 * T[k * 3 + c] + h3 * P(k + 1, c) + h4 * T[(k + 1) * 3 + c];
        }
        out[i] = {v[0], v[1], v[2]};
    }
    return out;
}

// Maps t in 0..1 onto the samples, blending linearly between neighbours; s must not be empty.
vec3 at(const std::vector<vec3>& s, double t) {
    const double a = s.size() * t;
    const int i = static_cast<int>(a);
    const float f = static_cast<float>(a - i);
    // With 100 samples, t = 0.42 gives a = 42 and returns s[42] exactly, while t = 0.99 gives i =
    // 99, whose neighbour would be past the end, so the last sample is returned.
    if (i + 1 > static_cast<int>(s.size()) - 1) return s.back();
    return {s[i].x + f * (s[i + 1].x - s[i].x), s[i].y + f * (s[i + 1].y - s[i].y), s[i].z + f * (s[i + 1].z - s[i].z)};
}

std::string lower(std::string s) {
    // tolower gets the byte as unsigned char, because a negative char value would be outside its
    // allowed input.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Loads a PNG of the data folder, matching the name in any letter case.
GLuint load_texture(const std::string& dir, const std::string& name) {
    // Each failure along the way returns 0, which apply_material reads as "no texture", so a
    // missing or broken file leaves the surface in flat material colour.
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    std::string found;
    // Every entry is compared, so if several names differ only in case, the last one listed is
    // used.
    while (dirent* e = readdir(d))
        if (lower(e->d_name) == lower(name)) found = dir + "/" + e->d_name;
    closedir(d);
    if (found.empty()) return 0;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, found.c_str())) return 0;
    image.format = PNG_FORMAT_RGBA;
    // Rows come out as 8-bit RGBA, so PNG_IMAGE_SIZE is width * height * 4 bytes.
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride stores the bottom row first, as OpenGL wants it.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)), nullptr))
        return 0;
    GLuint id;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // No mipmaps are made, so the minifying filter must not ask for them or the texture could not
    // be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The pixel rows are tightly packed in the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::printf("  texture %s (%ux%u)\n", found.c_str(), image.width, image.height);
    return id;
}

// Material colours are stored as bytes 0..255 and scaled to 0..1 with alpha 1. Emission is black
// and shininess 0, so a group never glows and keeps no state from the one before it.
void apply_material(const material_desc& m, GLuint texture) {
    const float a[4] = {m.ambient.r / 255.0f, m.ambient.g / 255.0f, m.ambient.b / 255.0f, 1};
    const float d[4] = {m.diffuse.r / 255.0f, m.diffuse.g / 255.0f, m.diffuse.b / 255.0f, 1};
    const float s[4] = {m.specular.r / 255.0f, m.specular.g / 255.0f, m.specular.b / 255.0f, 1};
    const float e[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, a);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, d);
    glMaterialfv(GL_FRONT, GL_SPECULAR, s);
    glMaterialfv(GL_FRONT, GL_EMISSION, e);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    // GL_MODULATE multiplies the texel by the lit material colour, so the texture picks up
    // lighting and fog.
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// Must be called with lighting state already set. Each face is drawn from its own three vertex
// indices; uv holds two floats per vertex.
void draw_group(const mesh_desc& m, const face_group& g) {
    glBegin(GL_TRIANGLES);
    for (uint16_t f : g.faces) {
        const face& fc = m.faces[f];
        const uint16_t idx[3] = {fc.a, fc.b, fc.c};
        const vec3 &p0 = m.vertices[fc.a], &p1 = m.vertices[fc.b], &p2 = m.vertices[fc.c];
        const float e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        // Cross product of the two edges from a: the face normal follows the a, b, c winding, the
        // same winding that decides which side culling keeps.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A degenerate face leaves its zero normal as it is rather than dividing by zero. All
        // three corners share this normal, so faces stay flat even under smooth shading.
        if (len > 0)
            for (float& c : n) c /= len;
        for (uint16_t i : idx) {
            glTexCoord2f(m.uv[i * 2], m.uv[i * 2 + 1]);
            glNormal3fv(n);
            glVertex3f(m.vertices[i].x, m.vertices[i].y, m.vertices[i].z);
        }
    }
    glEnd();
}

// The branching tree the second fly-through grows at (-250, -300): the same
// turtle recursion, drawn as boxes with the effect's unnormalised normals.
struct turtle {
    // Rows are the turtle's own axes in world coordinates; moves and turns are made along these
    // axes, not the world axes.
    float frame[3][3] = {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}};   // heading, side, top
    float position[3] = {0, 0, 0};

    void move(int axis, float d) {
        for (int c = 0; c < 3; ++c) position[c] += d * frame[axis][c];
    }
    // Each local unit axis is rolled about heading by ax, then about side by ay, then about top by
    // az, and the result is taken back into world terms through the old frame.
    void turn(float ax, float ay, float az) {
        float next[3][3];
        for (int k = 0; k < 3; ++k) {
            float v[3] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
            const float cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
            const float cz = std::cos(az), sz = std::sin(az);
            const float y1 = v[1] * cx + v[2] * sx, z1 = v[2] * cx - v[1] * sx;
            const float x2 = v[0] * cy - z1 * sy, z2 = v[0] * sy + z1 * cy;
            const float x3 = x2 * cz + y1 * sz, y3 = y1 * cz - x2 * sz;
            for (int c = 0; c < 3; ++c) next[k][c] = x3 * frame[0][c] + y3 * frame[1][c] + z2 * frame[2][c];
        }
        // The new rows go into a separate array and are copied in only at the end, so each of the
        // three rows is built from the same old frame.
        std::memcpy(frame, next, sizeof frame);
    }
};

// Emits six quads' vertices only, so it must be called between glBegin(GL_QUADS) and glEnd. The
// box is centred on the turtle, 2s long along the heading and 2s/10 across.
void tree_box(const turtle& t, float s) {
    const float w = s / 10;
    float k[8][3];
    const float signs[8][3] = {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1},
                               {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            k[i][c] = t.position[c] + signs[i][0] * s * t.frame[0][c] + signs[i][1] * w * t.frame[1][c] +
                      signs[i][2] * w * t.frame[2][c];
    const int quads[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {0, 4, 5, 1}, {6, 5, 4, 7}};
    // For each quad, the turtle axis its normal follows and the side of that axis it faces. The
    // normal is scaled by s or w, so its length grows with the size of the box.
    const float normal_axis[6][2] = {{0, 1}, {1, -1}, {2, -1}, {1, 1}, {2, 1}, {0, -1}};
    for (int q = 0; q < 6; ++q) {
        const int axis = static_cast<int>(normal_axis[q][0]);
        const float scale = normal_axis[q][1] * (axis == 0 ? s : w);
        glNormal3f(scale * t.frame[axis][0], scale * t.frame[axis][1], scale * t.frame[axis][2]);
        for (int i : quads[q]) glVertex3fv(k[i]);
    }
}

// Stops once L drops under 5. Side branches halve L and the straight one keeps 0.8 of it: from L =
// 40 the sides go 20, 10, 5 and then stop, while the straight line runs 40, 32, 25.6 and so on
// until about 4.3.
void branch(turtle& t, float g, float L, float a, float b) {
    if (L < 5) return;
    const float s = g * L, h = 0.5f * L;
    tree_box(t, s);
    t.move(0, s);
    // Every call leaves the turtle as it found it: it moves forward s and later back s, and the
    // frame is put back from the copy. The undo steps below rely on this.
    const turtle saved = t;
    t.turn(0, b, 0);
    t.move(0, g * h);
    branch(t, g, h, a, b);
    // This undoes only the extra step, because the call above returned the turtle where it left
    // it. Turning by -2b then swings the heading to the opposite side at the same angle.
    t.move(0, -g * h);
    t.turn(0, -2 * b, 0);
    t.move(0, g * h);
    branch(t, g, h, a, b);
    t = saved;
    t.turn(0, 0, a);
    t.move(0, g * 0.8f * L);
    branch(t, g, 0.8f * L, a, b);
    // The copy was taken at the tip, so stepping back by s = g * L returns to the start of this
    // box.
    t = saved;
    t.move(0, -g * L);
}

// The tree after `seconds` of its effect (it stops changing after about 4.3 s).
void draw_tree(float seconds) {
    const float pi = 3.14159265f;
    // Sway falls from pi/3 by 0.35 per second down to -pi/7, which takes (1.047 + 0.449) / 0.35 ≈
    // 4.27 s.
    float sway = pi / 3 - 0.35f * seconds;
    if (sway < -pi / 7) sway = -pi / 7;
    const float u = (sway + pi / 7) / (pi / 3 + pi / 7);
    // u runs 0 to 1 as the sway settles, so g shrinks from 0.805 to 0.305. At 2.94 s, sway ≈
    // 0.018, u ≈ 0.31 and g ≈ 0.65. g scales every box length and also sets the red of the diffuse
    // colour.
    const float g = (1.01f - u) * 0.5f + 0.3f, L = 40;
    turtle t;
    // The start heading is -y and the side axis is -x, so these two steps put the base at (-250,
    // -300) before the turn swings the heading through a right angle.
    t.move(0, 300);
    t.move(1, 250);
    t.turn(0, -pi / 2, 0);
    t.move(0, -47.5f);
    t.move(0, -(1 - g) * 0.75f * L);
    const float diffuse[4] = {g, 0.3f, 0.3f, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glDisable(GL_TEXTURE_2D);
    // The whole tree is one quad batch because tree_box issues vertices only.
    glBegin(GL_QUADS);
    branch(t, g, L, sway, pi / 3);
    glEnd();
}

// The 3D Studio target camera: world up +z.
void load_view(vec3 e, vec3 t) {
    // Builds a look-at view whose up vector is world +z. The eye must not be straight above or
    // below the target, or h is 0 and the side vector divides by zero.
    const float d[3] = {t.x - e.x, t.y - e.y, t.z - e.z};
    const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float f[3] = {d[0] / L, d[1] / L, d[2] / L};
    const float h = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    const float s[3] = {d[1] / h, -d[0] / h, 0};
    // Equals the side vector crossed with the forward one, scaled: the part of +z that is square
    // to the line of sight.
    float u[3] = {-d[0] * d[2], -d[1] * d[2], d[0] * d[0] + d[1] * d[1]};
    const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u) c /= ul;
    // Column-major for OpenGL: rows s, u and -f rotate the world into the view, and the last
    // column moves the eye to the origin.
    const float m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0,
                         -(s[0] * e.x + s[1] * e.y + s[2] * e.z), -(u[0] * e.x + u[1] * e.y + u[2] * e.z),
                         f[0] * e.x + f[1] * e.y + f[2] * e.z, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half-extents at the near plane 1: tan 30° and tan 22.5° give a 60° wide, 45° high view that
    // reaches to 2000.
    const float hx = std::tan(3.14159265f / 6), vy = std::tan(3.14159265f / 8);
    glFrustum(-hx, hx, -vy, vy, 1, 2000);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
}

// Writes 8-bit RGB from a tightly packed buffer; returns false if libpng reports failure.
bool write_png(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGB;
    // glReadPixels gives the bottom row first.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), -w * 3, nullptr) != 0;
}

}  // namespace

// The town drawn from its description: camera, lights, then every face group.
struct own_renderer {
    // Held by reference: the town must outlive the renderer, and the material pointers stay valid
    // only while t.materials is not resized.
    const town& t;
    std::map<std::string, GLuint> textures;
    std::map<std::string, const material_desc*> materials;

    own_renderer(const town& town_, const std::string& data_dir) : t(town_) {
        for (const material_desc& m : t.materials) {
            materials[m.name] = &m;
            // Materials with no map, or runs without a data folder, get 0 and are drawn
            // untextured; with --show main passes an empty folder here.
            textures[m.name] = (m.map.empty() || data_dir.empty()) ? 0 : load_texture(data_dir, m.map);
        }
    }
    void draw(vec3 eye, vec3 target) {
        load_view(eye, target);
        // At most eight lights, the number of GL_LIGHTi slots OpenGL always has; further town
        // lights are ignored.
        const int n = static_cast<int>(t.lights.size() < 8 ? t.lights.size() : 8);
        for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
        for (int i = 0; i < n; ++i) {
            // The lights fill the highest slots: three lights use GL_LIGHT5..7.
            const GLenum id = GL_LIGHT0 + (8 - n) + i;
            const town_light& l = t.lights[i];
            const float black[4] = {0, 0, 0, 1}, col[4] = {l.r, l.g, l.b, 1};
            const float pos[4] = {l.position.x, l.position.y, l.position.z, 1};
            glLightfv(id, GL_AMBIENT, black);
            glLightfv(id, GL_DIFFUSE, col);
            glLightfv(id, GL_SPECULAR, black);
            // A w of 1 makes the light positional. Positions are set after load_view, so they go
            // through the view matrix and stay fixed in the world.
            glLightfv(id, GL_POSITION, pos);
            glEnable(id);
        }
        for (const named_mesh& m : t.meshes)
            for (const face_group& g : m.mesh.groups) {
                auto it = materials.find(g.material);
                // Groups whose material is not in the town are skipped; found names always have a
                // textures entry, because both maps are filled together.
                if (it == materials.end()) continue;
                apply_material(*it->second, textures[g.material]);
                draw_group(m.mesh, g);
            }
    }
};

int main(int argc, char** argv) {
    int arg = 1;
    // --show is recognised only as the first argument; OUT_DIR then moves to the second.
    const bool show = argc > 1 && std::string(argv[1]) == "--show";
    if (show) ++arg;
    if (argc - arg < 1) {
        std::fprintf(stderr, "usage: preview_scene [--show] OUT_DIR [DATA_DIR]\n");
        return 2;
    }
    const std::string out_dir = argv[arg], data_dir = argc - arg > 1 ? argv[arg + 1] : "";
    // The context must exist before own_renderer is built, since that loads textures through GL.
    platform::offscreen_gl gl(SHEET_W, SHEET_H);
    if (!gl.ok()) {
        std::fprintf(stderr, "preview_scene: no GL context: %s\n", gl.error().c_str());
        return 1;
    }
    const town t = build_town();
    own_renderer own(t, show ? "" : data_dir);
    loader3ds loader;
    ogl_scene* scene = nullptr;
    if (show) {
        if (!data_dir.empty()) platform::set_data_dir(data_dir);
        const std::string bytes = town_file(t);
        std::ofstream log(out_dir + "/scene_log.txt");
        scene = loader.read_scene_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                        "DATA\\SCENE.3DS", log);
        if (!scene) {
            std::fprintf(stderr, "preview_scene: the show's reader returned no scene\n");
            return 1;
        }
    }
    // Key frames are sampled from frame 0 up to this count.
    const int frames = t.last_frame - t.first_frame;
    int cam_index = 0;
    for (const town_camera& c : t.cameras) {
        ++cam_index;
        const std::vector<vec3> eye = sample_track(c.eye, frames), target = sample_track(c.target, frames);
        glClearColor(0, 0, 0, 1);
        glViewport(0, 0, SHEET_W, SHEET_H);
        // The sheet is cleared once; each view then draws into its own quarter.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int v = 0; v < 4; ++v) {
            glViewport((v % 2) * SHEET_W / 2, (1 - v / 2) * SHEET_H / 2, SHEET_W / 2, SHEET_H / 2);
            const vec3 e = at(eye, PATHS[v]), tg = at(target, PATHS[v]);
            std::printf("%s path %.2f: eye (%.0f %.0f %.0f) target (%.0f %.0f %.0f)\n", c.name.c_str(), PATHS[v], e.x, e.y,
                        e.z, tg.x, tg.y, tg.z);
            glShadeModel(GL_SMOOTH);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glEnable(GL_LIGHTING);
            glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
            // Fog as the fly-throughs have it once open.
            const float fog_color[4] = {0, 0, 0, 1};
            glEnable(GL_FOG);
            glFogfv(GL_FOG_COLOR, fog_color);
            // Cameras are counted from 1. Cameras 3 and 4 fade linearly to black at distance 2000;
            // the others use exp2 fog, which at distance 700 leaves exp(-1) ≈ 37% of the colour.
            if (cam_index == 3 || cam_index == 4) {
                glFogi(GL_FOG_MODE, GL_LINEAR);
                glFogf(GL_FOG_START, -1);
                glFogf(GL_FOG_END, 2000);
            } else {
                glFogi(GL_FOG_MODE, GL_EXP2);
                glFogf(GL_FOG_DENSITY, 1.0f / 700.0f);
            }
            if (show) {
                ogl_camera* camera = scene->find_camera(c.name.c_str());
                if (!camera) {
                    std::fprintf(stderr, "preview_scene: the scene has no %s\n", c.name.c_str());
                    return 1;
                }
                // The show camera gets the same 60° by 45° field as load_view, so both modes frame
                // alike. The eye and target printed above still come from this tool's sampler.
                camera->hfov = 1.0471976f;
                camera->vfov = 0.78539819f;
                camera->apply(PATHS[v]);
                ::draw(scene);
            } else {
                own.draw(e, tg);
            }
            // The tree grows during the second flight and stays in its last shape.
            draw_tree(cam_index == 2 ? PATHS[v] * 7.0f : 10.0f);
            glDisable(GL_FOG);
        }
        std::vector<unsigned char> pixels(SHEET_W * SHEET_H * 3);
        // Rows are read tightly packed to fit the buffer of SHEET_W * SHEET_H * 3 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, SHEET_W, SHEET_H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        const std::string path = out_dir + "/" + c.name + ".png";
        if (!write_png(path, pixels, SHEET_W, SHEET_H)) {
            std::fprintf(stderr, "preview_scene: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    delete scene;
    return 0;
}
