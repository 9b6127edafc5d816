// The show's night town: streets, houses, a park with room for the growing
// tree, lamps, power lines and the five camera flights. z is up, the ground
// lies at z = -85; the tree grows at (-250, -300) in the middle of the park.
#include "tools/generators/scene3ds/town.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace scene3ds {

// --- mesh_builder ------------------------------------------------------------

uint16_t mesh_builder::vertex(vec3 p, float u, float v) {
    mesh_.vertices.push_back(p);
    mesh_.uv.push_back(u);
    mesh_.uv.push_back(v);
    return static_cast<uint16_t>(mesh_.vertices.size() - 1);
}

void mesh_builder::add_face(const std::string& material, uint16_t a, uint16_t b, uint16_t c) {
    face f;
    f.a = a;
    f.b = b;
    f.c = c;
    const uint16_t index = static_cast<uint16_t>(mesh_.faces.size());
    mesh_.faces.push_back(f);
    for (face_group& g : mesh_.groups)
        if (g.material == material) {
            g.faces.push_back(index);
            return;
        }
    mesh_.groups.push_back({material, {index}});
}

void mesh_builder::quad(const std::string& material, vec3 p0, vec3 p1, vec3 p2, vec3 p3,
                        float u0, float v0, float u1, float v1) {
    const uint16_t a = vertex(p0, u0, v0), b = vertex(p1, u1, v0);
    const uint16_t c = vertex(p2, u1, v1), d = vertex(p3, u0, v1);
    add_face(material, a, b, c);
    add_face(material, a, c, d);
}

void mesh_builder::triangle(const std::string& material, vec3 p0, vec3 p1, vec3 p2, const float uv[6]) {
    const uint16_t a = vertex(p0, uv[0], uv[1]), b = vertex(p1, uv[2], uv[3]), c = vertex(p2, uv[4], uv[5]);
    add_face(material, a, b, c);
}

void mesh_builder::box_faces(const std::string& material, vec3 lo, vec3 hi, const float uv[6][4], bool bottom) {
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    // Each side seen from outside: bottom-left, bottom-right, top-right, top-left.
    const vec3 corners[6][4] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},   // -y
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},   // +x
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}},   // +y
        {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}},   // -x
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},   // top
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}},   // bottom
    };
    for (int f = 0; f < (bottom ? 6 : 5); ++f)
        quad(material, corners[f][0], corners[f][1], corners[f][2], corners[f][3], uv[f][0], uv[f][1], uv[f][2], uv[f][3]);
}

void mesh_builder::box(const std::string& material, vec3 lo, vec3 hi, float tile, bool bottom) {
    const float dx = (hi.x - lo.x) / tile, dy = (hi.y - lo.y) / tile, dz = (hi.z - lo.z) / tile;
    const float uv[6][4] = {{0, 0, dx, dz}, {0, 0, dy, dz}, {0, 0, dx, dz}, {0, 0, dy, dz}, {0, 0, dx, dy}, {0, 0, dx, dy}};
    box_faces(material, lo, hi, uv, bottom);
}

void mesh_builder::box_window(const std::string& material, vec3 lo, vec3 hi, float u0, float v0, float u1, float v1) {
    const float uv[6][4] = {{u0, v0, u1, v1}, {u0, v0, u1, v1}, {u0, v0, u1, v1},
                            {u0, v0, u1, v1}, {u0, v0, u1, v1}, {u0, v0, u1, v1}};
    box_faces(material, lo, hi, uv, false);
}

mesh_desc mesh_builder::finish() {
    mesh_desc out = std::move(mesh_);
    mesh_ = mesh_desc();
    return out;
}

// --- The town ------------------------------------------------------------------

namespace {

const float GROUND = -85.0f;
// The house front picture: four windows across and four storeys, a window
// every 100 units and a storey every 50.
const float WALL_TILE = 200.0f;

struct rect {
    float x0, y0, x1, y1;
    bool contains(float x, float y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
    bool overlaps(const rect& o, float margin) const {
        return x0 < o.x1 + margin && o.x0 < x1 + margin && y0 < o.y1 + margin && o.y0 < y1 + margin;
    }
};

// Streets: the cells of the ground grid that lie inside these are asphalt.
const rect STREETS[] = {
    {-750, -50, 750, 50},    // main street, west-east
    {-50, -750, 50, 750},    // cross street, south-north
    {-750, 350, 750, 450},   // north street
    {350, -750, 450, 750},   // east street
};
// The park around the tree, kept free of houses.
const rect PARK = {-450, -500, -100, -100};
const rect PARK_RESERVE = {-470, -520, -70, -80};

// Blocks between the streets, and how tall their houses may be.
struct block {
    rect area;
    float min_height, max_height;
};
const block BLOCKS[] = {
    {{-750, 50, -50, 350}, 50, 160},    {{50, 50, 350, 350}, 50, 130},
    {{450, 50, 750, 350}, 80, 260},     {{-750, 450, -50, 750}, 100, 300},
    {{50, 450, 350, 750}, 80, 240},     {{450, 450, 750, 750}, 120, 300},
    {{-750, -750, -50, -50}, 60, 200},  {{50, -750, 350, -50}, 50, 170},
    {{450, -750, 750, -50}, 100, 300},
};

// The same numbers on every run.
class random_sequence {
public:
    explicit random_sequence(uint32_t seed) : state_(seed) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    uint32_t state_;
};

// Material names used by the meshes.
const char* const GRASS = "Grass";
const char* const ASPHALT = "Asphalt";
const char* const MARKING = "Marking";
const char* const WALL[3] = {"Plaster", "Ochre", "Slate"};
const char* const ROOF = "RoofTiles";
const char* const FLAT_ROOF = "Tar";
const char* const WOOD = "Wood";
const char* const DOOR = "Door";
const char* const METAL = "Metal";
const char* const LAMP = "LampGlass";
const char* const POWER = "Pylon";
const char* const CABLE = "Cable";
const char* const SIGN = "ForSale";
const char* const BLOSSOM = "Blossom";
const char* const RODS = "Rods";

// Night: the lamps are strong enough to make their glass glow and to pool on
// the ground, and the materials keep everything else dark. Walls get little
// diffuse colour, so they stay dim however many lamps they face, and a full
// ambient colour, so the lit windows of their picture show through the ambient
// light on every side of a house, lamps or none.
std::vector<material_desc> town_materials() {
    // name, ambient, diffuse, specular, transparency, map (8.3, mixed case)
    return {
        {GRASS, {150, 180, 150}, {235, 255, 215}, {0, 0, 0}, 0, "TRAVA.png"},
        {ASPHALT, {30, 30, 36}, {225, 225, 240}, {10, 10, 10}, 0, ""},
        {MARKING, {150, 150, 140}, {140, 140, 130}, {10, 10, 10}, 0, ""},
        {WALL[0], {255, 250, 240}, {150, 150, 150}, {10, 10, 10}, 0, "Mesto.PNG"},
        {WALL[1], {255, 235, 205}, {165, 145, 122}, {10, 10, 10}, 0, "MESTO.png"},
        {WALL[2], {225, 235, 255}, {130, 140, 165}, {10, 10, 10}, 0, "mesto.PNG"},
        {ROOF, {90, 40, 30}, {80, 36, 28}, {15, 10, 10}, 0, ""},
        {FLAT_ROOF, {60, 60, 68}, {55, 55, 60}, {5, 5, 5}, 0, ""},
        {WOOD, {110, 100, 90}, {85, 78, 70}, {10, 10, 10}, 0, "Wood.PNG"},
        {DOOR, {90, 65, 50}, {80, 58, 45}, {10, 10, 10}, 0, "WOOD.png"},
        {METAL, {50, 55, 60}, {70, 75, 85}, {30, 30, 30}, 0, ""},
        {LAMP, {255, 255, 255}, {255, 255, 255}, {40, 40, 40}, 10, "SVETLO.PNG"},
        {POWER, {120, 120, 130}, {90, 90, 100}, {10, 10, 10}, 0, "Elektrik.Png"},
        {CABLE, {45, 45, 52}, {55, 55, 60}, {20, 20, 20}, 0, ""},
        {SIGN, {200, 200, 200}, {160, 160, 160}, {0, 0, 0}, 0, "FORSALE.png"},
        {BLOSSOM, {170, 170, 170}, {150, 150, 150}, {0, 0, 0}, 0, "Okvetie2.PNG"},
        {RODS, {170, 170, 170}, {150, 150, 150}, {0, 0, 0}, 0, "tycinky.PNG"},
    };
}

vec3 local_point(float cx, float cy, int facing, float along, float across, float z) {
    switch (facing) {
    case 0: return {cx + across, cy + along, z};
    case 1: return {cx + along, cy + across, z};
    case 2: return {cx - across, cy + along, z};
    default: return {cx + along, cy - across, z};
    }
}

struct lamp_place {
    float x, y;
    int facing;     // the arm reaches over the street this way
    bool warm;
    bool glow;      // light held in the asphalt under it (see GLOW_RADIUS)
};
// The crossing's lamp is mostly seen from far down the main street, through
// the fog, where its pool alone would hardly stand out from the street.
const lamp_place LAMPS[] = {
    {-300, 60, 3, true, false},   {60, -60, 2, false, true},  {340, -300, 0, true, false},
    {-60, -560, 0, false, false}, {-200, -480, 1, true, false}, {60, 250, 2, false, false},
    {-350, 340, 1, true, false},  {200, 340, 1, false, false},
};

// Each lamp's light hangs low under its head, so that it falls steeply on the
// ground only near the lamp (the lights have no falloff with distance: far
// away they only graze the ground) and leaves a pool there.
const float LAMP_LIGHT_HEIGHT = 8.0f;
vec3 lamp_light(const lamp_place& l) { return local_point(l.x, l.y, l.facing, 0, 25, GROUND + LAMP_LIGHT_HEIGHT); }

// Ground: a grid of 50-unit cells, grass or asphalt per cell, plus lane
// markings. Around each lamp's light the cells are cut into quads of about
// 8 units, further out 12.5, fine enough for per-vertex lighting to draw the
// pool of light. The ground within this distance of a light's foot is its
// pool (there the light gives at least 40 % of what it gives straight below
// it), marked on request.
const float POOL_RADIUS = 18.0f;
const char* const POOL_MARK = "PoolMark";

// The lamps' light colours.
const float WARM_LIGHT[3] = {0.9f, 0.64f, 0.32f};
const float COOL_LIGHT[3] = {0.42f, 0.56f, 0.9f};

// The lights have no falloff with distance, so a brighter light would also
// light the whole street it faces. Under a lamp with glow the asphalt holds
// more light itself: within half of GLOW_RADIUS its diffuse colour is full
// and its ambient one the cool light's colour at full strength, then both
// fade smoothly to plain asphalt's at GLOW_RADIUS, in small steps.
// (Only a cool lamp may glow: the asphalt is tinted for its light.) Where the
// glow fades its quads are cut GLOW_SPLIT times finer on each side, so that the
// steps make round rings.
const int GLOW_STEPS = 16;
const float GLOW_RADIUS = 30.0f;
const int GLOW_SPLIT = 3;
std::string lit_asphalt_name(int k) { return "AsphaltLit" + std::to_string(k); }   // k in 1..GLOW_STEPS

// The glow's step at (x, y), 0 outside every glow; with margin, the highest
// step within that distance.
int glow_step(float x, float y, float margin = 0) {
    int step = 0;
    for (const lamp_place& l : LAMPS) {
        if (!l.glow) continue;
        const vec3 p = lamp_light(l);
        const float d = std::max(0.0f, std::hypot(x - p.x, y - p.y) - margin) / GLOW_RADIUS;
        if (d >= 1) continue;
        const float fade = d < 0.5f ? 0.0f : (d - 0.5f) / 0.5f;
        const float share = 1 - fade * fade * (3 - 2 * fade);
        step = std::max(step, std::min(static_cast<int>(std::ceil(share * GLOW_STEPS)), GLOW_STEPS));
    }
    return step;
}

// The asphalt of glow step k (1..GLOW_STEPS), k steps from plain asphalt's
// colours towards the glow's. At the top the scene's ambient light adds about
// a tenth of the light's own brightness.
material_desc lit_asphalt(int k) {
    const float t = static_cast<float>(k) / GLOW_STEPS;
    const auto mix = [t](float from, float to) { return static_cast<uint8_t>(std::lround(from + (to - from) * t)); };
    const float top = std::max({COOL_LIGHT[0], COOL_LIGHT[1], COOL_LIGHT[2]});
    const float tint[3] = {255 * COOL_LIGHT[0] / top, 255 * COOL_LIGHT[1] / top, 255 * COOL_LIGHT[2] / top};
    return {lit_asphalt_name(k),
            {mix(30, tint[0]), mix(30, tint[1]), mix(36, tint[2])},
            {mix(225, 255), mix(225, 255), mix(240, 255)},
            {10, 10, 10}, 0, ""};
}

named_mesh ground(bool mark_pools) {
    mesh_builder b;
    const float step = 50.0f, tile = 100.0f, reach = 75.0f, close = 50.0f;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i) {
            const float x0 = -750 + i * step, y0 = -750 + j * step;
            bool street = false;
            for (const rect& s : STREETS) street = street || s.contains(x0 + step / 2, y0 + step / 2);
            int cuts = 1;
            for (const lamp_place& l : LAMPS) {
                const vec3 p = lamp_light(l);
                const float dx = std::fabs(x0 + step / 2 - p.x), dy = std::fabs(y0 + step / 2 - p.y);
                if (dx < close && dy < close) cuts = 6;
                else if (dx < reach && dy < reach && cuts < 4) cuts = 4;
            }
            const float d = step / cuts;
            for (int v = 0; v < cuts; ++v)
                for (int u = 0; u < cuts; ++u) {
                    const float a0 = x0 + u * d, b0 = y0 + v * d, a1 = a0 + d, b1 = b0 + d;
                    bool pool = false;
                    for (const lamp_place& l : LAMPS) {
                        const vec3 p = lamp_light(l);
                        pool = pool || std::hypot((a0 + a1) / 2 - p.x, (b0 + b1) / 2 - p.y) < POOL_RADIUS;
                    }
                    const bool top = glow_step(a0, b0) == GLOW_STEPS && glow_step(a1, b0) == GLOW_STEPS &&
                                     glow_step(a0, b1) == GLOW_STEPS && glow_step(a1, b1) == GLOW_STEPS;
                    const int split = street && !top && glow_step((a0 + a1) / 2, (b0 + b1) / 2, d) ? GLOW_SPLIT : 1;
                    const float e = d / split;
                    for (int sv = 0; sv < split; ++sv)
                        for (int su = 0; su < split; ++su) {
                            const float c0 = a0 + su * e, e0 = b0 + sv * e, c1 = c0 + e, e1 = e0 + e;
                            const int glow = street ? glow_step((c0 + c1) / 2, (e0 + e1) / 2) : 0;
                            b.quad(mark_pools && pool ? POOL_MARK : glow ? lit_asphalt_name(glow) : street ? ASPHALT : GRASS,
                                   {c0, e0, GROUND}, {c1, e0, GROUND}, {c1, e1, GROUND}, {c0, e1, GROUND}, c0 / tile, e0 / tile,
                                   c1 / tile, e1 / tile);
                        }
                }
        }
    // Dashed centre lines, kept off the crossings.
    const float lift = GROUND + 0.4f;
    for (const rect& s : STREETS) {
        const bool along_x = (s.x1 - s.x0) > (s.y1 - s.y0);
        const float centre = along_x ? (s.y0 + s.y1) / 2 : (s.x0 + s.x1) / 2;
        for (float t = -740; t < 740; t += 60) {
            const rect dash = along_x ? rect{t, centre - 1.5f, t + 30, centre + 1.5f}
                                      : rect{centre - 1.5f, t, centre + 1.5f, t + 30};
            bool crossing = false;
            for (const rect& o : STREETS) crossing = crossing || (&o != &s && dash.overlaps(o, 20));
            if (crossing) continue;
            b.quad(MARKING, {dash.x0, dash.y0, lift}, {dash.x1, dash.y0, lift}, {dash.x1, dash.y1, lift},
                   {dash.x0, dash.y1, lift}, 0, 0, 1, 1);
        }
    }
    return {"Ground", b.finish()};
}

// A house on footprint r, its front facing `facing` (0 +x, 1 +y, 2 -x, 3 -y).
void house(mesh_builder& b, const rect& r, float height, int facing, const char* wall, bool gabled,
           random_sequence& rng) {
    const float top = GROUND + height;
    b.box(wall, {r.x0, r.y0, GROUND}, {r.x1, r.y1, top}, WALL_TILE);
    // The door stands just in front of the wall, in a gap between the
    // picture's windows (they repeat every 100 units from the wall's corner).
    const float lift = 0.3f, door_w = 20, door_h = 38;
    const bool along_x = (facing == 1 || facing == 3);
    const float len = along_x ? r.x1 - r.x0 : r.y1 - r.y0;
    const float k = std::floor((len / 2 - 50) / 100 + 0.5f);
    const float from_corner = 50 + 100 * (k < 0 ? 0 : k);
    if (from_corner + door_w / 2 < len) {
        vec3 c[4];
        switch (facing) {
        case 0: {
            const float y = r.y0 + from_corner, x = r.x1 + lift;
            c[0] = {x, y - door_w / 2, GROUND}, c[1] = {x, y + door_w / 2, GROUND};
            c[2] = {x, y + door_w / 2, GROUND + door_h}, c[3] = {x, y - door_w / 2, GROUND + door_h};
            break;
        }
        case 1: {
            const float x = r.x1 - from_corner, y = r.y1 + lift;
            c[0] = {x + door_w / 2, y, GROUND}, c[1] = {x - door_w / 2, y, GROUND};
            c[2] = {x - door_w / 2, y, GROUND + door_h}, c[3] = {x + door_w / 2, y, GROUND + door_h};
            break;
        }
        case 2: {
            const float y = r.y1 - from_corner, x = r.x0 - lift;
            c[0] = {x, y + door_w / 2, GROUND}, c[1] = {x, y - door_w / 2, GROUND};
            c[2] = {x, y - door_w / 2, GROUND + door_h}, c[3] = {x, y + door_w / 2, GROUND + door_h};
            break;
        }
        default: {
            const float x = r.x0 + from_corner, y = r.y0 - lift;
            c[0] = {x - door_w / 2, y, GROUND}, c[1] = {x + door_w / 2, y, GROUND};
            c[2] = {x + door_w / 2, y, GROUND + door_h}, c[3] = {x - door_w / 2, y, GROUND + door_h};
            break;
        }
        }
        b.quad(DOOR, c[0], c[1], c[2], c[3], 0, 0, 0.4f, 0.8f);
    }
    if (!gabled) {
        // A parapet-free flat roof: a dark slab on top.
        b.box(FLAT_ROOF, {r.x0 + 8, r.y0 + 8, top}, {r.x1 - 8, r.y1 - 8, top + 4}, 100.0f);
        return;
    }
    // Gabled roof with its ridge parallel to the front.
    const bool ridge_x = (facing == 1 || facing == 3);
    const float x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
    const float span = ridge_x ? (y1 - y0) : (x1 - x0);
    const float rise = span * rng.range(0.3f, 0.5f);
    const float zr = top + rise;
    const float slope = std::sqrt(rise * rise + span * span / 4) / 100.0f;
    const float gable_uv[6] = {0, 0, 100 / WALL_TILE, 0, 50 / WALL_TILE, 50 / WALL_TILE};
    if (ridge_x) {
        const float ym = (y0 + y1) / 2, len = (x1 - x0) / 100.0f;
        b.quad(ROOF, {x0, y0, top}, {x1, y0, top}, {x1, ym, zr}, {x0, ym, zr}, 0, 0, len, slope);
        b.quad(ROOF, {x1, y1, top}, {x0, y1, top}, {x0, ym, zr}, {x1, ym, zr}, 0, 0, len, slope);
        b.triangle(wall, {x0, y1, top}, {x0, y0, top}, {x0, ym, zr}, gable_uv);
        b.triangle(wall, {x1, y0, top}, {x1, y1, top}, {x1, ym, zr}, gable_uv);
    } else {
        const float xm = (x0 + x1) / 2, len = (y1 - y0) / 100.0f;
        b.quad(ROOF, {x0, y1, top}, {x0, y0, top}, {xm, y0, zr}, {xm, y1, zr}, 0, 0, len, slope);
        b.quad(ROOF, {x1, y0, top}, {x1, y1, top}, {xm, y1, zr}, {xm, y0, zr}, 0, 0, len, slope);
        b.triangle(wall, {x0, y0, top}, {x1, y0, top}, {xm, y0, zr}, gable_uv);
        b.triangle(wall, {x1, y1, top}, {x0, y1, top}, {xm, y1, zr}, gable_uv);
    }
    // A chimney on one slope, standing from inside the roof to above the ridge.
    const float chx = ridge_x ? x0 + (x1 - x0) * 0.7f : x0 + span * 0.3f;
    const float chy = ridge_x ? y0 + span * 0.3f : y0 + (y1 - y0) * 0.7f;
    b.box(FLAT_ROOF, {chx - 5, chy - 5, top}, {chx + 5, chy + 5, zr + 8}, 100.0f);
}

// A box given in a local frame: `along` runs sideways, `across` towards the
// front, which faces `facing` (0 +x, 1 +y, 2 -x, 3 -y) from (cx, cy).
void local_box(mesh_builder& b, const char* material, float cx, float cy, int facing, float a0, float a1,
               float c0, float c1, float z0, float z1, float tile, bool bottom = false) {
    float x0, x1, y0, y1;
    switch (facing) {
    case 0: x0 = cx + c0, x1 = cx + c1, y0 = cy + a0, y1 = cy + a1; break;
    case 1: x0 = cx + a0, x1 = cx + a1, y0 = cy + c0, y1 = cy + c1; break;
    case 2: x0 = cx - c1, x1 = cx - c0, y0 = cy + a0, y1 = cy + a1; break;
    default: x0 = cx + a0, x1 = cx + a1, y0 = cy - c1, y1 = cy - c0; break;
    }
    b.box(material, {x0, y0, z0}, {x1, y1, z1}, tile, bottom);
}

const float SIDEWALK = 25.0f;

// Houses along the four edges of every block, fronts to the street.
void place_houses(std::vector<named_mesh>& out) {
    random_sequence rng(20061212u);
    std::vector<rect> placed;
    int number = 0;
    for (const block& bl : BLOCKS) {
        const rect& a = bl.area;
        for (int facing = 0; facing < 4; ++facing) {
            const bool along_x = (facing == 1 || facing == 3);
            const float start = (along_x ? a.x0 : a.y0) + SIDEWALK;
            const float end = (along_x ? a.x1 : a.y1) - SIDEWALK;
            for (float s = start + rng.range(0, 20); s < end;) {
                const float w = rng.range(70, 150), d = rng.range(70, 110);
                const float gap = rng.range(10, 40);
                const float height = rng.range(bl.min_height, bl.max_height);
                const int wall = static_cast<int>(rng.next() * 3) % 3;
                const bool gabled = height < 150 && rng.next() < 0.8f;
                if (s + w > end) break;
                rect r;
                switch (facing) {
                case 0: r = {a.x1 - SIDEWALK - d, s, a.x1 - SIDEWALK, s + w}; break;
                case 1: r = {s, a.y1 - SIDEWALK - d, s + w, a.y1 - SIDEWALK}; break;
                case 2: r = {a.x0 + SIDEWALK, s, a.x0 + SIDEWALK + d, s + w}; break;
                default: r = {s, a.y0 + SIDEWALK, s + w, a.y0 + SIDEWALK + d}; break;
                }
                s += w + gap;
                bool free = !r.overlaps(PARK_RESERVE, 0);
                for (const rect& p : placed) free = free && !r.overlaps(p, 12);
                if (!free) continue;
                placed.push_back(r);
                mesh_builder b;
                house(b, r, height, facing, WALL[wall], gabled, rng);
                char name[16];
                std::snprintf(name, sizeof name, "House%02d", ++number);
                out.push_back({name, b.finish()});
            }
        }
    }
}

// The park: fence with two gates, flower beds with rods, benches facing the
// middle, where the tree grows.
named_mesh park() {
    mesh_builder b;
    const rect& p = PARK;
    struct side {
        float x0, y0, x1, y1;   // a straight run of fence
    };
    const side runs[] = {
        {p.x0, p.y0, p.x1, p.y0},        // south
        {p.x0, p.y1, -290, p.y1},        // north, west of the gate
        {-210, p.y1, p.x1, p.y1},        // north, east of the gate
        {p.x0, p.y0, p.x0, p.y1},        // west
        {p.x1, p.y0, p.x1, -335},        // east, south of the gate
        {p.x1, -265, p.x1, p.y1},        // east, north of the gate
    };
    for (const side& r : runs) {
        const float len = std::fabs(r.x1 - r.x0) + std::fabs(r.y1 - r.y0);
        const int posts = static_cast<int>(len / 25.0f);
        for (int k = 0; k <= posts; ++k) {
            const float t = posts ? static_cast<float>(k) / posts : 0;
            const float x = r.x0 + (r.x1 - r.x0) * t, y = r.y0 + (r.y1 - r.y0) * t;
            b.box(WOOD, {x - 1.5f, y - 1.5f, GROUND}, {x + 1.5f, y + 1.5f, GROUND + 30}, 30.0f);
        }
        for (float z : {GROUND + 10, GROUND + 22}) {
            if (r.y0 == r.y1)
                b.box(WOOD, {r.x0, r.y0 - 1, z}, {r.x1, r.y0 + 1, z + 3}, 30.0f, true);
            else
                b.box(WOOD, {r.x0 - 1, r.y0, z}, {r.x0 + 1, r.y1, z + 3}, 30.0f, true);
        }
    }
    // Flower beds on the diagonals around the tree, each with a few rods.
    const float beds[][2] = {{-340, -210}, {-340, -390}, {-160, -390}, {-160, -210}};
    for (const auto& bed : beds) {
        const float x = bed[0], y = bed[1], h = 25;
        b.box(WOOD, {x - h, y - h, GROUND}, {x + h, y + h, GROUND + 8}, 30.0f);
        b.quad(BLOSSOM, {x - h + 2, y - h + 2, GROUND + 8.2f}, {x + h - 2, y - h + 2, GROUND + 8.2f},
               {x + h - 2, y + h - 2, GROUND + 8.2f}, {x - h + 2, y + h - 2, GROUND + 8.2f}, 0, 0, 2, 2);
        const float rods[][2] = {{-12, -12}, {12, -12}, {12, 12}, {-12, 12}, {0, 0}};
        for (const auto& r : rods)
            b.box(RODS, {x + r[0] - 1, y + r[1] - 1, GROUND + 8}, {x + r[0] + 1, y + r[1] + 1, GROUND + 44}, 16.0f);
    }
    return {"Park", b.finish()};
}

void bench(mesh_builder& b, float cx, float cy, int facing) {
    local_box(b, WOOD, cx, cy, facing, -25, 25, -7, 7, GROUND + 15, GROUND + 18, 50.0f, true);
    local_box(b, WOOD, cx, cy, facing, -25, 25, -9, -6, GROUND + 18, GROUND + 34, 50.0f, true);
    for (float a : {-20.0f, 20.0f})
        local_box(b, METAL, cx, cy, facing, a - 2, a + 2, -6, 6, GROUND, GROUND + 15, 50.0f);
}

// A planter on a sidewalk: a wooden trough of blossoms with two rods.
void planter(mesh_builder& b, float cx, float cy, bool along_x) {
    const float hx = along_x ? 22 : 8, hy = along_x ? 8 : 22, top = GROUND + 10;
    b.box(WOOD, {cx - hx, cy - hy, GROUND}, {cx + hx, cy + hy, top}, 30.0f);
    b.quad(BLOSSOM, {cx - hx + 1.5f, cy - hy + 1.5f, top + 0.2f}, {cx + hx - 1.5f, cy - hy + 1.5f, top + 0.2f},
           {cx + hx - 1.5f, cy + hy - 1.5f, top + 0.2f}, {cx - hx + 1.5f, cy + hy - 1.5f, top + 0.2f}, 0, 0,
           hx / 14, hy / 14);
    for (float k : {-0.6f, 0.6f}) {
        const float rx = cx + (along_x ? k * hx : 0), ry = cy + (along_x ? 0 : k * hy);
        b.box(RODS, {rx - 1, ry - 1, top}, {rx + 1, ry + 1, top + 30}, 16.0f);
    }
}

named_mesh benches() {
    mesh_builder b;
    bench(b, -250, -170, 3);
    bench(b, -250, -430, 1);
    bench(b, -390, -300, 0);
    bench(b, -63, -620, 0);
    bench(b, 63, 150, 2);
    bench(b, 250, 337, 1);
    bench(b, -560, 63, 3);
    // Planters along the sidewalks the cameras pass.
    const struct {
        float x, y;
        bool along_x;
    } planters[] = {{-450, 62, true}, {-150, 62, true}, {-620, -62, true}, {100, 338, true}, {520, 338, true},
                    {-320, 462, true}, {-62, -680, false}, {62, -420, false}, {-62, 180, false}, {462, -500, false},
                    {338, -560, false}, {462, -180, false}};
    for (const auto& p : planters) planter(b, p.x, p.y, p.along_x);
    return {"Furniture", b.finish()};
}

// A lamp: pole, arm and a glowing head; its light hangs just below the head,
// so the head's underside is lit by it.
void lamp(mesh_builder& b, const lamp_place& l) {
    local_box(b, METAL, l.x, l.y, l.facing, -2, 2, -2, 2, GROUND, 5, 30.0f);
    local_box(b, METAL, l.x, l.y, l.facing, -1.5f, 1.5f, 2, 18, 1, 4, 30.0f, true);
    local_box(b, LAMP, l.x, l.y, l.facing, -9, 9, 16, 34, -7, 3, 18.0f, true);
}


// Power lines: pylons at the given x (kept off the crossings) along y, each
// with a cross-arm over the street, and two cables from pylon to pylon.
void power_line(mesh_builder& b, const std::vector<float>& xs, float y, int facing) {
    for (size_t i = 0; i < xs.size(); ++i) {
        const float x = xs[i];
        // Every side of the mast shows the middle of the pylon picture.
        b.box_window(POWER, {x - 5, y - 5, GROUND}, {x + 5, y + 5, 50}, 0.38f, 0.0f, 0.62f, 0.85f);
        local_box(b, METAL, x, y, facing, -2, 2, -2, 26, 40, 44, 40.0f, true);
        if (i + 1 == xs.size()) break;
        for (float c : {8.0f, 22.0f}) {
            const float yc = local_point(x, y, facing, 0, c, 0).y;
            b.box(CABLE, {x, yc - 0.75f, 37.5f}, {xs[i + 1], yc + 0.75f, 39}, 40.0f, true);
        }
    }
}

named_mesh street_furniture() {
    mesh_builder b;
    power_line(b, {-720, -560, -400, -240, -80, 80, 200, 320, 480, 620, 740}, 457, 3);
    power_line(b, {-720, -560, -400, -240}, -57, 1);
    // The "for sale" sign across the cross street from the park.
    const float sx = 62, sy = -220;
    for (float a : {-26.0f, 26.0f})
        local_box(b, WOOD, sx, sy, 2, a - 1.5f, a + 1.5f, -1.5f, 1.5f, GROUND, -25, 30.0f);
    local_box(b, WOOD, sx, sy, 2, -30, 30, -2, 2, -62, -28, 30.0f, true);
    // Facing -x, the sign's left edge (seen from the street) lies at +y.
    b.quad(SIGN, local_point(sx, sy, 2, 30, 2.3f, -62), local_point(sx, sy, 2, -30, 2.3f, -62),
           local_point(sx, sy, 2, -30, 2.3f, -28), local_point(sx, sy, 2, 30, 2.3f, -28), 0, 0, 1, 1);
    return {"Street", b.finish()};
}

// The five flights: eye and target keys at frames 0, 75, 150, 225 and 300.
struct flight {
    const char* name;
    float eye[5][3];
    float target[5][3];
};
const flight FLIGHTS[] = {
    // Down the main street eastwards, looking from one side to the other.
    {"Camera01",
     {{-680, -15, -50}, {-500, 10, -45}, {-330, -10, -40}, {-170, 15, -45}, {-20, 0, -50}},
     {{-480, 80, -30}, {-300, -70, -40}, {-130, 70, -30}, {40, -60, -45}, {200, 0, -40}}},
    // From the cross street across the park at the tree growing at (-250, -300).
    {"Camera02",
     // The tree is tallest (about z +150) 3 s into its effect, then settles at about +66;
     // eye and target rise around then so its thin top stays in the frame.
     {{-25, -150, -20}, {25, -215, 15}, {48, -300, 30}, {25, -395, 0}, {-25, -465, -15}},
     {{-250, -300, -45}, {-250, -300, 26}, {-250, -300, 34}, {-250, -300, 0}, {-255, -305, -10}}},
    // Up the cross street northwards past the park and the crossing.
    {"Camera03",
     {{10, -700, -50}, {-15, -480, -45}, {10, -260, -40}, {-10, -60, -45}, {0, 150, -50}},
     {{-120, -500, -50}, {120, -300, -40}, {-150, -100, -60}, {150, 100, -40}, {0, 400, -40}}},
    // Along the east street, then climbing over the roofs to look over the town.
    {"Camera04",
     {{400, -650, -55}, {395, -400, -40}, {405, -150, 0}, {380, 60, 100}, {300, 250, 230}},
     {{400, -300, -60}, {385, -100, -40}, {200, 0, -60}, {0, -100, -80}, {-250, -300, -60}}},
    // Along the north street westwards under the power line.
    {"Camera05",
     {{650, 410, -50}, {420, 390, -40}, {180, 410, -45}, {-60, 390, -40}, {-300, 400, -50}},
     {{450, 320, -20}, {230, 480, -40}, {0, 300, -30}, {-250, 480, -40}, {-500, 400, -40}}},
};

std::vector<key> keys_of(const float points[5][3]) {
    std::vector<key> keys;
    for (int k = 0; k < 5; ++k) {
        key kk;
        kk.frame = 75 * k;
        kk.position = {points[k][0], points[k][1], points[k][2]};
        keys.push_back(kk);
    }
    return keys;
}

}  // namespace

town build_town(bool mark_pools) {
    town t;
    t.ambient[0] = 0.08f;
    t.ambient[1] = 0.08f;
    t.ambient[2] = 0.12f;
    t.materials = town_materials();
    for (int k = 1; k <= GLOW_STEPS; ++k) t.materials.push_back(lit_asphalt(k));
    if (mark_pools) t.materials.push_back({POOL_MARK, {255, 0, 255}, {255, 0, 255}, {0, 0, 0}, 0, ""});
    t.meshes.push_back(ground(mark_pools));
    place_houses(t.meshes);
    t.meshes.push_back(park());
    t.meshes.push_back(benches());
    t.meshes.push_back(street_furniture());
    mesh_builder lamps;
    int number = 0;
    for (const lamp_place& l : LAMPS) {
        lamp(lamps, l);
        char name[16];
        std::snprintf(name, sizeof name, "Light%02d", ++number);
        const vec3 p = lamp_light(l);
        if (l.warm)
            t.lights.push_back({name, p, WARM_LIGHT[0], WARM_LIGHT[1], WARM_LIGHT[2]});
        else
            t.lights.push_back({name, p, COOL_LIGHT[0], COOL_LIGHT[1], COOL_LIGHT[2]});
    }
    t.meshes.push_back({"Lamps", lamps.finish()});
    for (const flight& f : FLIGHTS) t.cameras.push_back({f.name, keys_of(f.eye), keys_of(f.target)});
    t.first_frame = 0;
    t.last_frame = 300;
    return t;
}

std::string town_file(const town& t) {
    chunk editor(ID_EDITOR);
    editor.add(ambient_light(t.ambient[0], t.ambient[1], t.ambient[2]));
    for (const material_desc& m : t.materials) editor.add(material(m));
    for (const named_mesh& m : t.meshes) editor.add(object(m.name).add(triangle_mesh(m.mesh)));
    for (const town_light& l : t.lights) editor.add(object(l.name).add(light(l.position, l.r, l.g, l.b)));
    for (const town_camera& c : t.cameras)
        editor.add(object(c.name).add(camera(c.eye.front().position, c.target.front().position, 0.0f, 35.0f)));

    chunk keyframer(ID_KEYFRAMER);
    keyframer.add(segment(t.first_frame, t.last_frame));
    for (const town_camera& c : t.cameras) keyframer.add(camera_node(c.name, c.eye));
    for (const town_camera& c : t.cameras) keyframer.add(target_node(c.name, c.target));

    chunk file(ID_MAIN);
    file.add(std::move(editor)).add(std::move(keyframer));
    return file.bytes();
}

}  // namespace scene3ds
