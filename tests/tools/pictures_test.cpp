// Runs make_pictures twice into scratch folders and checks the picture pack it writes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "effects/logo.h"
#include "script/player.h"
#include "script/show_tables.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_command;
using test_support::temp_dir;

const std::string tool = std::string(SHOW_BINARY_DIR) + "/tools/generators/pictures/make_pictures";

struct expected_picture {
    const char* name;
    int w, h;
};
// The names are the ones the show checks for, letter case included.
const expected_picture pack[] = {
    {"elektrik.png", 256, 256}, {"FLARE.PNG", 128, 128},   {"forsale.png", 256, 256}, {"GOODLUCK.PNG", 512, 512},
    {"mesto.png", 256, 256},    {"okvetie2.png", 256, 256}, {"DAVUDEMO.PNG", 512, 512}, {"svetlo.png", 256, 256},
    {"tycinky.png", 256, 256},  {"trava.png", 256, 256},    {"wood.png", 256, 256},    {"cloud1.PNG", 128, 128},
    {"G1.PNG", 512, 256},       {"Cloud2.PNG", 128, 128},   {"G2.PNG", 512, 256},      {"G3.PNG", 512, 256},
};
const char* const scene_textures[] = {"forsale.png", "mesto.png", "okvetie2.png",
                                      "svetlo.png",   "tycinky.png", "trava.png", "wood.png"};

// A PNG as the show's loader sees it: header facts and RGB triplets, top row first.
struct decoded {
    bool ok = false;
    int w = 0, h = 0, bit_depth = 0, colour_type = -1;
    std::vector<unsigned char> rgb;
    int max_channel(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return std::max({p[0], p[1], p[2]});
    }
};

decoded decode(const std::string& path) {
    decoded out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<unsigned char> raw;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return decoded{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.w = static_cast<int>(png_get_image_width(png, info));
    out.h = static_cast<int>(png_get_image_height(png, info));
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    if (out.bit_depth == 8 && (out.colour_type == PNG_COLOR_TYPE_RGB || out.colour_type == PNG_COLOR_TYPE_RGBA)) {
        size_t row_bytes = png_get_rowbytes(png, info);
        int channels = out.colour_type == PNG_COLOR_TYPE_RGBA ? 4 : 3;
        raw.resize(row_bytes * out.h);
        std::vector<png_bytep> rows(out.h);
        for (int y = 0; y < out.h; ++y) rows[y] = raw.data() + row_bytes * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        out.rgb.resize(static_cast<size_t>(out.w) * out.h * 3);
        for (size_t i = 0; i < static_cast<size_t>(out.w) * out.h; ++i)
            for (int k = 0; k < 3; ++k) out.rgb[i * 3 + k] = raw[i * channels + k];
        out.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels of a rectangle whose brightest channel reaches the threshold.
int count_at_least(const decoded& p, int x0, int y0, int x1, int y1, int threshold) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += p.max_channel(x, y) >= threshold;
    return n;
}

// The tool runs once per test program and every test reads that pack; the
// test of two runs makes the second (ctest starts each test in a process of
// its own, so a second run for all would be paid by every test).
class picture_pack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { make_run(0); }
    static void make_run(int i) {
        runs_[i].reset(new temp_dir);
        status_[i] = run_command("'" + tool + "' '" + runs_[i]->path() + "/data'", output_[i]);
    }
    static void TearDownTestSuite() {
        for (auto& r : runs_) r.reset();
    }
    static std::string path(int run, const std::string& name) { return runs_[run]->path() + "/data/" + name; }
    static decoded picture(const std::string& name) { return decode(path(0, name)); }

    static std::unique_ptr<temp_dir> runs_[2];
    static int status_[2];
    static std::string output_[2];
};
std::unique_ptr<temp_dir> picture_pack::runs_[2];
int picture_pack::status_[2];
std::string picture_pack::output_[2];

TEST_F(picture_pack, writes_exactly_the_sixteen_names_as_8_bit_rgb_of_their_sizes) {
    ASSERT_EQ(status_[0], 0) << output_[0];
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(runs_[0]->path() + "/data"))
        written.insert(entry.path().filename().string());
    std::set<std::string> wanted;
    for (const auto& p : pack) wanted.insert(p.name);
    wanted.insert("hudfont.png");  // the rehearsal mode's font, beside the show's sixteen
    EXPECT_EQ(written, wanted);
    for (const auto& p : pack) {
        SCOPED_TRACE(p.name);
        decoded d = picture(p.name);
        ASSERT_TRUE(d.ok) << "bit depth " << d.bit_depth << ", colour type " << d.colour_type;
        EXPECT_EQ(d.w, p.w);
        EXPECT_EQ(d.h, p.h);
        EXPECT_EQ(d.w & (d.w - 1), 0) << "width not a power of two";
        EXPECT_EQ(d.h & (d.h - 1), 0) << "height not a power of two";
    }
}

TEST_F(picture_pack, two_runs_write_identical_bytes) {
    ASSERT_EQ(status_[0], 0) << output_[0];
    if (!runs_[1]) make_run(1);
    ASSERT_EQ(status_[1], 0) << output_[1];
    for (const auto& p : pack) {
        std::string a = file_bytes(path(0, p.name)), b = file_bytes(path(1, p.name));
        EXPECT_FALSE(a.empty()) << p.name;
        EXPECT_TRUE(a == b) << p.name << " differs between runs";
    }
}

// Sprites are added onto the screen as squares: any light on their border would
// draw the square's outline. Their middle must still shine.
TEST_F(picture_pack, sprites_fall_to_black_at_their_edges_and_shine_inside) {
    for (const char* name : {"FLARE.PNG", "cloud1.PNG", "Cloud2.PNG"}) {
        SCOPED_TRACE(name);
        decoded d = picture(name);
        ASSERT_TRUE(d.ok);
        int lit_border = 0;
        for (int i = 0; i < d.w; ++i)
            for (int ring = 0; ring < 2; ++ring)
                lit_border += (d.max_channel(i, ring) | d.max_channel(i, d.h - 1 - ring) | d.max_channel(ring, i) |
                               d.max_channel(d.w - 1 - ring, i)) != 0;
        EXPECT_EQ(lit_border, 0);
        EXPECT_GT(count_at_least(d, d.w / 4, d.h / 4, d.w * 3 / 4, d.h * 3 / 4, 200), 10);
    }
    // Fifty flares are added on top of each other: mostly dark around a white core.
    decoded flare = picture("FLARE.PNG");
    ASSERT_TRUE(flare.ok);
    EXPECT_GE(flare.max_channel(64, 64), 250);
    EXPECT_GT(count_at_least(flare, 0, 0, 128, 128, 0) - count_at_least(flare, 0, 0, 128, 128, 32), 128 * 128 / 2);
}

// The clouds effect draws each puff over the lit rectangle of its picture
// only (anything that survives the 16-bit upload), so the cloud window's speed
// rests on that rectangle staying compact: well under half the picture.
TEST_F(picture_pack, cloud_pictures_keep_their_light_compact) {
    for (const char* name : {"cloud1.PNG", "Cloud2.PNG"}) {
        SCOPED_TRACE(name);
        decoded d = picture(name);
        ASSERT_TRUE(d.ok);
        int x0 = d.w, x1 = -1, y0 = d.h, y1 = -1;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x)
                if (d.max_channel(x, y) >= 4) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        ASSERT_GE(x1, x0);
        EXPECT_LE((x1 - x0 + 1) * (y1 - y0 + 1), d.w * d.h * 2 / 5)
            << "lit " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
    }
}

// Greet strip j is shown from texture rows 58 j to 58 (j + 1), top down; the
// bottom 24 rows are never shown.
TEST_F(picture_pack, greet_strips_hold_bright_text_inside_their_bands_only) {
    for (const char* name : {"G1.PNG", "G2.PNG", "G3.PNG"}) {
        SCOPED_TRACE(name);
        decoded d = picture(name);
        ASSERT_TRUE(d.ok);
        for (int j = 0; j < 4; ++j) {
            int top = 58 * j, bottom = top + 58;
            EXPECT_GT(count_at_least(d, 0, top, d.w, bottom, 230), 800) << "strip " << j << " has little text";
            // Linear filtering reads one row across the band's edge: those rows stay dark.
            EXPECT_EQ(count_at_least(d, 0, top, d.w, top + 1, 24), 0) << "strip " << j << " top edge";
            EXPECT_EQ(count_at_least(d, 0, bottom - 1, d.w, bottom, 24), 0) << "strip " << j << " bottom edge";
        }
        EXPECT_EQ(count_at_least(d, 0, 232, d.w, 256, 1), 0) << "light in the unused bottom band";
    }
}

// The logo and good-luck pictures come in as four vertical strips: every strip
// must carry some of the lettering, and the outer columns stay dark so the
// repeat wrap does not bleed one side into the other.
TEST_F(picture_pack, title_pictures_letter_every_strip_and_keep_dark_sides) {
    for (const char* name : {"DAVUDEMO.PNG", "GOODLUCK.PNG"}) {
        SCOPED_TRACE(name);
        decoded d = picture(name);
        ASSERT_TRUE(d.ok);
        for (int s = 0; s < 4; ++s)
            EXPECT_GT(count_at_least(d, s * 128, 0, s * 128 + 128, 512, 230), 1500) << "strip " << s;
        EXPECT_EQ(count_at_least(d, 0, 0, 1, 512, 8) + count_at_least(d, 511, 0, 512, 512, 8), 0);
    }
}

// The logo as the viewer sees it: efekt_01 run step by step under the show's
// sync events, its four strips laid where it draws them (left edges
// scale * (-0.84 + 0.4 k), 0.4 * width_scale wide, a quarter of the picture
// each) and added where they overlap, clamped as the frame buffer clamps.
// While every strip is fully up the title must read as one word: seven
// letters at even gaps, centred on the rails within 2 pixels, and the
// overhead wire as bright where strips overlap as elsewhere.
TEST_F(picture_pack, logo_reads_as_one_evenly_spaced_word_while_fully_up) {
    decoded logo = picture("DAVUDEMO.PNG");
    ASSERT_TRUE(logo.ok);
    ASSERT_EQ(logo.w, 512);
    const int screen_w = 640;
    // Colour channel ch of screen column c, picture row y: the strips' columns summed.
    auto screen = [&](const efekt_01& e, int c, int y, int ch) {
        const float x = -1.0f + (2.0f * c + 1.0f) / screen_w, width = 0.4f * e.width_scale;
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float x0 = e.scale * (-0.84f + 0.4f * k);
            if (x < x0 || x >= x0 + width) continue;
            const int col = std::min(511, 128 * k + static_cast<int>((x - x0) / width * 128));
            sum += e.level[k] * logo.rgb[(static_cast<size_t>(y) * logo.w + col) * 3 + ch] / 255.0f;
        }
        return std::min(1.0f, sum);
    };
    efekt_01 e;
    int moments = 0;
    for (int step = 1; step <= 14 * 70; ++step) {
        const double t = 0.1 + step / 70.0;  // the effect starts at 0.1 s
        sync_index = 0;
        while (sync_index + 1 < SYNC_EVENT_COUNT && sync_events[sync_index + 1].time <= t) ++sync_index;
        e.tick();
        if (step % 10 != 0 || e.level[0] < 1 || e.level[1] < 1 || e.level[2] < 1 || e.level[3] < 1) continue;
        ++moments;
        SCOPED_TRACE("show time " + std::to_string(t));
        // Letters: runs of columns where the warm fill (red, not blue like the
        // letters' rings and glow) shows in the rows of the letters.
        std::vector<std::pair<int, int>> runs;
        for (int c = 0; c < screen_w; ++c) {
            bool ink = false;
            for (int y = 180; y < 290 && !ink; ++y) ink = screen(e, c, y, 0) >= 0.8f && screen(e, c, y, 2) <= 0.85f;
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == c - 1) runs.back().second = c;
            else runs.push_back({c, c});
        }
        std::string where;
        for (auto& r : runs) where += " " + std::to_string(r.first) + "-" + std::to_string(r.second);
        ASSERT_EQ(runs.size(), 7u) << "letters on screen:" << where;
        int narrowest = screen_w, widest = 0;
        for (size_t i = 1; i < runs.size(); ++i) {
            const int gap = runs[i].first - runs[i - 1].second - 1;
            narrowest = std::min(narrowest, gap);
            widest = std::max(widest, gap);
        }
        EXPECT_GE(narrowest, 6) << "letters run together";
        EXPECT_LE(widest - narrowest, 8) << "gaps from " << narrowest << " to " << widest << " pixels:" << where;
        // The word stands centred on the rails (row 338) below it.
        int rail_left = screen_w, rail_right = -1;
        for (int c = 0; c < screen_w; ++c)
            if (screen(e, c, 338, 0) >= 0.5f) rail_left = std::min(rail_left, c), rail_right = std::max(rail_right, c);
        ASSERT_GT(rail_right, rail_left) << "no rails";
        EXPECT_LE(std::abs((runs.front().first + runs.back().second) - (rail_left + rail_right)), 4)
            << "word " << runs.front().first << "-" << runs.back().second << ", rails " << rail_left << "-" << rail_right;
        // The sagging wire over the word: its brightest row, column by column.
        std::vector<float> wire;
        for (int c = runs.front().first; c <= runs.back().second; ++c) {
            float top = 0;
            for (int y = 80; y < 126; ++y) top = std::max(top, screen(e, c, y, 0));
            wire.push_back(top);
        }
        std::sort(wire.begin(), wire.end());
        const float low = wire[wire.size() / 10], high = wire[wire.size() * 9 / 10];
        EXPECT_GT(low, 0.3f) << "the wire breaks";
        EXPECT_LT(high / low, 1.3f) << "the wire doubles where strips overlap";
    }
    sync_index = 0;
    EXPECT_GE(moments, 10) << "the logo is fully up for too short a time";
}

// Scene textures are lit, fogged and tinted by materials: they must carry light.
// The pylon's picture is lattice steel against the night sky: dark around
// bright steel.
TEST_F(picture_pack, scene_textures_are_mid_to_bright) {
    for (const char* name : scene_textures) {
        decoded d = picture(name);
        ASSERT_TRUE(d.ok) << name;
        double sum = 0;
        for (unsigned char v : d.rgb) sum += v;
        double mean = sum / static_cast<double>(d.rgb.size());
        EXPECT_GT(mean, 80.0) << name;
        EXPECT_LT(count_at_least(d, 0, 0, d.w, d.h, 0) - count_at_least(d, 0, 0, d.w, d.h, 40), d.w * d.h / 10)
            << name << " is largely black";
    }
    decoded pylon = picture("elektrik.png");
    ASSERT_TRUE(pylon.ok);
    const int all = pylon.w * pylon.h;
    EXPECT_GT(count_at_least(pylon, 0, 0, pylon.w, pylon.h, 150), all / 20) << "the steel carries no light";
    EXPECT_LT(count_at_least(pylon, 0, 0, pylon.w, pylon.h, 60), all / 3) << "the sky is not night";
}

TEST(make_pictures_tool, refuses_bad_use_with_a_message) {
    struct bad_use {
        std::string args;
        std::string message;
    };
    const bad_use cases[] = {
        {"", "usage: make_pictures"},
        {"--frobnicate", "usage: make_pictures"},
        {"/proc/no_such_place/data", "cannot create folder"},
    };
    for (const auto& c : cases) {
        std::string output;
        int status = run_command("'" + tool + "' " + c.args, output);
        EXPECT_NE(status, 0) << c.args;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.args << ": " << output;
    }
}

// The heads-up font: 16 x 8 cells of 8 x 16 pixels, character c in column
// c % 16 and row c / 16; letters have ink inside their own cell, blanks none.
TEST_F(picture_pack, hud_font_holds_each_character_in_its_cell) {
    decoded d = picture("hudfont.png");
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.w, 128);
    ASSERT_EQ(d.h, 128);
    auto ink = [&](int c) {
        int n = 0;
        for (int y = (c / 16) * 16; y < (c / 16) * 16 + 16; ++y)
            for (int x = (c % 16) * 8; x < (c % 16) * 8 + 8; ++x) n += d.max_channel(x, y) > 128;
        return n;
    };
    for (const char* text : {"0123456789", "ABCXYZ", "efkotuy", "\"-_.:"}) {
        for (const char* c = text; *c; ++c) {
            EXPECT_GT(ink(*c), 1) << *c;
            EXPECT_LT(ink(*c), 8 * 16 / 2) << *c;
        }
    }
    EXPECT_GT(ink('W'), ink('.'));
    for (int c : {0, int{' '}, 127}) EXPECT_EQ(ink(c), 0) << c;
}

TEST(make_pictures_tool, writes_a_contact_sheet) {
    temp_dir dir;
    std::string output, sheet = dir.path() + "/sheet.png";
    ASSERT_EQ(run_command("'" + tool + "' --sheet '" + sheet + "'", output), 0) << output;
    decoded d = decode(sheet);
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.w, 512);
    EXPECT_GT(d.h, 512);
    EXPECT_FALSE(fs::exists(dir.path() + "/data")) << "a sheet alone writes no pack";
}

}  // namespace
