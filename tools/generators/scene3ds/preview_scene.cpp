// preview_scene: the data pack at a glance, as one contact sheet PNG.
//
// The sheet shows every picture of the data folder, scaled and named, then
// each fly-through camera's view at the start, middle and end of its path.
// The views go through the show's own reader, cameras and scene drawing, with
// the fly-throughs' GL state and their fog fully open, and with the tree the
// second fly-through grows (in its shape of that moment during Camera02's
// flight, in its last shape afterwards). Camera02 gets one more view at the
// moment its tree reaches highest, and the tool prints when the tree leaves
// Camera02's frame.
//
//   preview_scene DATA_DIR OUT.png
//
// Exits with 1 when a picture is missing or the scene is damaged or lacks a
// camera; the sheet is written all the same, showing what is there.
#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "effects/flyby.h"
#include "ogl/camera.h"
#include "ogl/tree.h"
#include "platform/data_files.h"
#include "platform/window.h"
#include "scene/loader3ds.h"
#include "scene/scene.h"
#include "capture/frame_image.h"
#include "tools/generators/pictures/pictures.h"
#include "tools/generators/pictures/type.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRenderW = 800, kRenderH = 600;  // each view, drawn then halved
constexpr int kViewW = 400, kViewH = 300;
constexpr int kPictureCell = 192;
constexpr int kPad = 14, kLabel = 22;
constexpr int kColumns = 4;  // views per camera row; pictures take two cells each
const float kPaths[3] = {0.0f, 0.5f, 0.99f};
const uint8_t kBackground[3] = {43, 43, 46};

// The tree as efekt_04 grows it: 70 ticks a second, the third-branch angle
// (sway) falling 0.005 a tick from pi/3 to -pi/7, growth rising with it.
constexpr int kTickRate = 70;
constexpr float kTreeLength = 40.0f;
struct tree_shape {
    float sway, growth;
};
tree_shape tree_at(double seconds) {
    const float pi7 = kPi / 7.0f;
    const int last_tick = static_cast<int>((kPi / 3.0f + pi7) / 0.005f);  // the last regrowth
    const int ticks = std::min(static_cast<int>(kTickRate * seconds), last_tick);
    const float sway = kPi / 3.0f - 0.005f * static_cast<float>(ticks);
    return {sway, tree_growth(sway)};
}

// The effect's path position at seconds into its flight, and the inverse.
double flight_path(const flyby_params& p, double seconds) {
    const double d = std::max(0.0, seconds - p.delay);
    return std::min(0.99, p.divide_by != 0.0 ? d / p.divide_by : d * p.multiply_by);
}
double flight_seconds(const flyby_params& p, double path) {
    if (p.divide_by != 0.0) return p.delay + path * p.divide_by;
    return p.delay + (p.multiply_by != 0.0 ? path / p.multiply_by : 0.0);
}

frame_image blank(int w, int h) {
    frame_image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = kBackground[0];
        img.rgba[i + 1] = kBackground[1];
        img.rgba[i + 2] = kBackground[2];
        img.rgba[i + 3] = 255;
    }
    return img;
}

bool read_png(const std::string& path, frame_image& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// Scales src to fit a cell x cell square keeping its aspect.
frame_image fit(const frame_image& src, int cell) {
    const float scale = std::min(static_cast<float>(cell) / src.width, static_cast<float>(cell) / src.height);
    return scale_down(src, std::max(1, static_cast<int>(src.width * scale)), std::max(1, static_cast<int>(src.height * scale)));
}

// One line of text with its baseline at y, left edge at x (centred on x when centred).
void label(frame_image& dst, pictures::typesetter& type, int x, int y, const std::string& text, bool centred = false,
           float size = 14.0f, uint8_t level = 220) {
    const pictures::text_run run = type.render({pictures::font_sans, size, size, 0}, text);
    const int left = centred ? x - run.ink.w / 2 : x - run.origin_x;
    const int top = y - run.baseline_y;
    for (int my = 0; my < run.ink.h; ++my)
        for (int mx = 0; mx < run.ink.w; ++mx) {
            const int dx = left + mx, dy = top + my;
            const float a = run.ink.get(mx, my);
            if (a <= 0 || dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            uint8_t* p = &dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] + (level - p[c]) * a + 0.5f);
        }
}

// The framebuffer as a picture, top row first.
frame_image read_frame() {
    frame_image img;
    img.width = kRenderW;
    img.height = kRenderH;
    img.rgba.resize(static_cast<size_t>(kRenderW) * kRenderH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kRenderW, kRenderH, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    std::vector<uint8_t> row(static_cast<size_t>(kRenderW) * 4);
    for (int y = 0; y < kRenderH / 2; ++y) {
        std::copy_n(img.row(y), row.size(), row.data());
        std::copy_n(img.row(kRenderH - 1 - y), row.size(), img.row(y));
        std::copy_n(row.data(), row.size(), img.row(kRenderH - 1 - y));
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

// The fly-throughs' state for drawing the scene, with their fog fully open.
void flight_state(const flyby_params& p) {
    glViewport(0, 0, kRenderW, kRenderH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glEnable(GL_FOG);
    glFogfv(GL_FOG_COLOR, black);
    if (p.exponential) {
        glFogi(GL_FOG_MODE, GL_EXP2);
        glFogf(GL_FOG_DENSITY, 1.0f / 1000.0f);
    } else {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, -1.0f);
        glFogf(GL_FOG_END, 2000.0f);
    }
}

ogl_camera* flight_camera(ogl_scene* scene, const flyby_params& p, double path) {
    ogl_camera* camera = scene->find_camera(p.camera);
    if (!camera) return nullptr;
    camera->hfov = 1.0471976f;
    camera->vfov = 0.78539819f;
    camera->apply(path);
    return camera;
}

// The tree element's compiled array holds records of 15 floats with the
// position at 11 (see turtle::push_vertex).
constexpr int kRecord = 15, kPosition = 11;

// How far the tree's highest point lies above the frame's top edge, as a
// fraction of the frame's height (negative: inside), and how far any point
// lies beyond the side edges (same measure), for the camera's last view.
struct tree_fit {
    float above_top = -1.0f;
    float beyond_sides = -1.0f;
};
tree_fit fit_in_view(const turtle& tree, const ogl_camera& camera) {
    const float* m = camera.modelview;
    const float th = std::tan(camera.hfov / 2), tv = std::tan(camera.vfov / 2);
    tree_fit f;
    for (const float* r = tree.vertex_array; r && r + kRecord <= tree.vertex_end; r += kRecord) {
        const float* p = r + kPosition;
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float depth = -(m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
        if (depth <= camera.near_clip) continue;
        f.above_top = std::max(f.above_top, (y / depth / tv - 1.0f) / 2.0f);
        f.beyond_sides = std::max(f.beyond_sides, (std::fabs(x) / depth / th - 1.0f) / 2.0f);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_scene DATA_DIR OUT.png\n");
        return 2;
    }
    const std::string data_dir = argv[1], out_path = argv[2];
    platform::offscreen_gl gl(kRenderW, kRenderH);
    if (!gl.ok()) {
        std::fprintf(stderr, "preview_scene: no GL context: %s\n", gl.error().c_str());
        return 1;
    }
    pictures::typesetter type;

    const int picture_columns = kColumns * 2;
    const int picture_rows = (static_cast<int>(pictures::picture_list().size()) + picture_columns - 1) / picture_columns;
    const int view_cell_w = kViewW + kPad, picture_cell_w = kColumns * view_cell_w / picture_columns;
    const int sheet_w = kPad + kColumns * view_cell_w;
    const int title_h = 34;
    const int pictures_h = picture_rows * (kPictureCell + kLabel + kPad);
    const int sheet_h = title_h + pictures_h + 5 * (kViewH + kLabel + kPad) + kPad;
    frame_image sheet = blank(sheet_w, sheet_h);
    label(sheet, type, kPad, 24, "Data pack " + data_dir, false, 17.0f, 240);
    bool ok = true;

    // The pictures, in the order the show checks its files.
    int index = 0;
    for (const pictures::picture& p : pictures::picture_list()) {
        const int cx = kPad + (index % picture_columns) * picture_cell_w;
        const int cy = title_h + (index / picture_columns) * (kPictureCell + kLabel + kPad);
        ++index;
        frame_image img;
        std::string caption = p.name;
        if (read_png(data_dir + "/" + p.name, img)) {
            const frame_image small = fit(img, kPictureCell);
            blit(sheet, small, cx + (picture_cell_w - kPad - small.width) / 2, cy + (kPictureCell - small.height) / 2);
            caption += "  " + std::to_string(img.width) + "x" + std::to_string(img.height);
        } else {
            caption += "  MISSING";
            ok = false;
        }
        label(sheet, type, cx + (picture_cell_w - kPad) / 2, cy + kPictureCell + 16, caption, true, 13.0f);
    }

    // The scene as the show reads it.
    platform::set_data_dir(data_dir);
    loader3ds loader;
    std::ostringstream log;
    ogl_scene* scene = loader.read_scene("DATA\\SCENE.3DS", log);
    if (!scene || loader.damaged) {
        std::fprintf(stderr, "preview_scene: the show's reader %s:\n%s", scene ? "met damage" : "read no scene",
                     log.str().c_str());
        ok = false;
    }

    efekt_02 e02;
    efekt_04 e04;
    efekt_06 e06;
    efekt_08 e08;
    efekt_10 e10;
    const flyby_effect* flights[5] = {&e02, &e04, &e06, &e08, &e10};
    turtle tree;
    bool tree_grown = false;
    const int views_top = title_h + pictures_h;
    for (int row = 0; scene && row < 5; ++row) {
        const flyby_params& p = flights[row]->params;
        if (p.grows_tree && !tree_grown) {
            place_tree_turtle(tree);
            grow_tree(tree, scene, kTreeLength, kPi / 3.0f, kPi / 3.0f, 0.3f, 0.3f, 0.3f);
            tree_grown = true;
        }
        // The views of this row: the three path positions, and for the tree's
        // flight the moment it reaches highest.
        struct view {
            double seconds;  // into the flight
            std::string caption;
        };
        std::vector<view> views;
        for (float path : kPaths) {
            char text[96];
            std::snprintf(text, sizeof text, "%s  path %.2f  (%.2f s)", p.camera, path, flight_seconds(p, path));
            views.push_back({flight_seconds(p, path), text});
        }
        if (p.grows_tree) {
            // Step through the flight tick by tick as the show would draw it.
            const int last = static_cast<int>(flight_seconds(p, 0.99) * kTickRate);
            double highest_at = 0.0, top_from = -1.0, top_seconds = 0.0, sides_seconds = 0.0;
            float highest = -1e9f, top_worst = -1.0f;
            for (int tick = 0; tick <= last; ++tick) {
                const double seconds = static_cast<double>(tick) / kTickRate;
                const tree_shape s = tree_at(seconds);
                regrow_tree(tree, s.growth, kTreeLength, s.sway, kPi / 3.0f);
                ogl_camera* camera = flight_camera(scene, p, flight_path(p, seconds));
                if (!camera) break;
                const tree_fit f = fit_in_view(tree, *camera);
                float top = -1e9f;
                for (const float* r = tree.vertex_array; r && r + kRecord <= tree.vertex_end; r += kRecord)
                    top = std::max(top, r[kPosition + 2]);
                if (top > highest) highest = top, highest_at = seconds;
                top_worst = std::max(top_worst, f.above_top);
                if (f.above_top > 0) {
                    if (top_from < 0) top_from = seconds;
                    top_seconds += 1.0 / kTickRate;
                }
                if (f.beyond_sides > 0) sides_seconds += 1.0 / kTickRate;
            }
            std::printf("preview_scene: %s: the tree reaches highest (z %.0f) at %.2f s\n", p.camera, highest, highest_at);
            if (top_from >= 0)
                std::printf("preview_scene: %s: the tree's top is out of frame for %.2f s from %.2f s, by up to %.1f%% of "
                            "the frame's height\n",
                            p.camera, top_seconds, top_from, top_worst * 100.0f);
            else
                std::printf("preview_scene: %s: the tree's top stays inside the frame, at least %.1f%% of the frame's "
                            "height below its top edge\n",
                            p.camera, -top_worst * 100.0f);
            std::printf("preview_scene: %s: branches beyond the frame's sides for %.2f s\n", p.camera, sides_seconds);
            char text[128];
            std::snprintf(text, sizeof text, "%s  path %.2f  (%.2f s)  highest tree, z %.0f", p.camera,
                          flight_path(p, highest_at), highest_at, highest);
            views.push_back({highest_at, text});
        }
        for (size_t v = 0; v < views.size(); ++v) {
            if (p.grows_tree) {
                const tree_shape s = tree_at(views[v].seconds);
                regrow_tree(tree, s.growth, kTreeLength, s.sway, kPi / 3.0f);
            } else if (tree_grown) {
                const tree_shape s = tree_at(1e3);  // the shape the tree keeps after its flight
                regrow_tree(tree, s.growth, kTreeLength, s.sway, kPi / 3.0f);
            }
            flight_state(p);
            const int x = kPad + static_cast<int>(v) * view_cell_w;
            const int y = views_top + row * (kViewH + kLabel + kPad);
            if (!flight_camera(scene, p, flight_path(p, views[v].seconds))) {
                std::fprintf(stderr, "preview_scene: the scene has no %s\n", p.camera);
                label(sheet, type, x, y + kViewH / 2, std::string("no ") + p.camera + " in the scene", false, 15.0f);
                ok = false;
                break;
            }
            draw(scene);
            glDisable(GL_FOG);
            const frame_image shot = scale_down(read_frame(), kViewW, kViewH);
            blit(sheet, shot, x, y);
            label(sheet, type, x, y + kViewH + 16, views[v].caption, false, 13.0f);
        }
    }
    delete scene;

    if (!type.ok()) ok = false;
    if (!write_png(out_path, sheet)) {
        std::fprintf(stderr, "preview_scene: cannot write %s\n", out_path.c_str());
        return 1;
    }
    std::printf("preview_scene: wrote %s (%dx%d)\n", out_path.c_str(), sheet.width, sheet.height);
    return ok ? 0 : 1;
}
