// The show started headless on a data folder with one file missing, empty,
// cut to half its length or overwritten with random bytes: each time it must
// report what the design says and go on or stop as it says, never crash, hang
// or trip a sanitizer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include "shell/show_data.h"
#include "support/temp_dir.h"

namespace {

using test_support::run_command;

const std::string kPack = SHOW_BINARY_DIR "/data";
const std::string kCapture = SHOW_BINARY_DIR "/show_capture";
const std::string kWindowed = SHOW_BINARY_DIR "/show_windowed";
// Generous: a loaded machine under the sanitizers; only a hang gets near it.
const char* const kTimeout = "timeout -k 10 400 ";

enum class damage { missing, empty, half, random };
const char* damage_name(damage d) {
    switch (d) {
    case damage::missing: return "missing";
    case damage::empty: return "empty";
    case damage::half: return "half";
    case damage::random: return "random";
    }
    return "?";
}

// Bytes of a fixed sequence, the same on every run.
std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// The pack's file name of a checked name ("data\G3.PNG" -> "G3.PNG").
std::string file_of(const std::string& name) { return name.substr(5); }

// A data folder whose files link to the pack's, but for the damaged one.
void make_damaged_folder(const test_support::temp_dir& dir, const std::string& damaged, damage d) {
    ::mkdir((dir.path() + "/data").c_str(), 0755);
    for (const char* name : data_files) {
        const std::string file = file_of(name);
        const std::string target = kPack + "/" + file;
        const std::string link = dir.path() + "/data/" + file;
        if (file != damaged) {
            ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
            continue;
        }
        const std::string bytes = test_support::read_file(target);
        ASSERT_FALSE(bytes.empty()) << target;
        switch (d) {
        case damage::missing: break;
        case damage::empty: dir.write("data/" + file, std::string()); break;
        case damage::half: dir.write("data/" + file, bytes.substr(0, bytes.size() / 2)); break;
        case damage::random: dir.write("data/" + file, random_bytes(bytes.size(), 20240607u)); break;
        }
    }
}

// Where each file is in use: the window of the show captured for it.
struct data_file_case {
    const char* file;
    double start;  // capture from here for one second; music: the windowed show from here to its end
};

const data_file_case kFiles[] = {
    {"music.mp3", 89.5},   {"elektrik.png", 15}, {"scene.3DS", 15},    {"FLARE.PNG", 23},   {"forsale.png", 15},
    {"GOODLUCK.PNG", 5},   {"mesto.png", 15},    {"okvetie2.png", 15}, {"DAVUDEMO.PNG", 5}, {"svetlo.png", 15},
    {"tycinky.png", 15},   {"trava.png", 15},    {"wood.png", 15},     {"cloud1.PNG", 66},  {"G1.PNG", 66},
    {"Cloud2.PNG", 66},    {"G2.PNG", 66},       {"G3.PNG", 66},
};

// The case's name in test listings.
void PrintTo(const data_file_case& c, std::ostream* os) { *os << c.file << " from " << c.start << " s"; }

struct run_result {
    int status;
    std::string log;
};

run_result run_show(const test_support::temp_dir& dir, const data_file_case& c) {
    std::ostringstream cmd;
    cmd << "cd '" << dir.path() << "' && ";
    if (std::string(c.file) == "music.mp3") {
        // Only the programs play the music; the capture never opens it.
        cmd << kTimeout << "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" << kWindowed << "' --data '"
            << dir.path() << "/data' --seed 7 --start " << c.start;
    } else {
        cmd << kTimeout << "'" << kCapture << "' --quiet --size 64x48 --fps 10 --seed 7 --data '" << dir.path()
            << "/data' --start " << c.start << " --end " << c.start + 1.0;
    }
    run_result r;
    r.status = run_command(cmd.str(), r.log);
    return r;
}

// What a sanitizer, a crash or the timeout leaves in the log or the status.
void expect_no_fault(const run_result& r, const std::string& what) {
    for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
        EXPECT_EQ(r.log.find(mark), std::string::npos) << what << ": " << mark << "\n" << r.log;
    EXPECT_NE(r.status, 124) << what << ": timed out (a hang)\n" << r.log;
    EXPECT_LT(r.status, 128) << what << ": killed by a signal\n" << r.log;
}

size_t count_of(const std::string& log, const std::string& line) {
    size_t n = 0;
    for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
    return n;
}

// The outcome the show defines for a file and a damage.
struct expectation {
    int status;
    std::string line;  // must appear in the log
    bool ran_window;   // the window was played to its end
};

expectation expected(const std::string& file, damage d) {
    const std::string not_found = "File not found: data\\" + file + "\n";
    if (file == "music.mp3") {
        switch (d) {
        case damage::missing: return {1, not_found, false};
        case damage::half: return {0, "3DS Loader: Processing", true};  // half the piece still plays
        default: return {1, "Can't play the music file\n", false};
        }
    }
    if (file == "scene.3DS") {
        switch (d) {
        case damage::missing: return {1, not_found, false};
        case damage::half:
            return {0, "3DS Loader: warning: damaged chunks were skipped; the scene holds what could be read.\n", true};
        default: return {0, "3DS Loader: error: This is not a valid 3D Studio r4 mesh.\n", true};
        }
    }
    if (d == damage::missing) return {1, not_found, false};
    return {0, "Bad image type 0\n", true};
}

class DamagedDataTest : public ::testing::TestWithParam<data_file_case> {};

TEST_P(DamagedDataTest, ReportsAndGoesOnOrStopsAsDefined) {
    const data_file_case& c = GetParam();
    ASSERT_FALSE(test_support::read_file(kPack + "/" + c.file).empty())
        << "no data pack in " << kPack << " (build with -DSHOW_DATA=ON, or link a built pack there)";
    const bool music = std::string(c.file) == "music.mp3";
    for (damage d : {damage::missing, damage::empty, damage::half, damage::random}) {
        const std::string what = std::string(c.file) + " " + damage_name(d);
        test_support::temp_dir dir;
        make_damaged_folder(dir, c.file, d);
        const run_result r = run_show(dir, c);
        const expectation e = expected(c.file, d);
        expect_no_fault(r, what);
        EXPECT_EQ(r.status, e.status) << what << "\n" << r.log;
        EXPECT_NE(r.log.find(e.line), std::string::npos) << what << ": expected " << e.line << "\n" << r.log;
        if (e.ran_window && !music) {
            EXPECT_NE(r.log.find("Captured 10 frames"), std::string::npos) << what << "\n" << r.log;
        }
        if (!e.ran_window) {
            EXPECT_EQ(r.log.find("Captured "), std::string::npos) << what << "\n" << r.log;
        }
        if (d == damage::missing) {
            EXPECT_EQ(r.log.find("3DS Loader"), std::string::npos) << what << ": loaded on\n" << r.log;
        }
        // The pack's other files are whole: nothing but the damaged one reports.
        if (e.line != "Bad image type 0\n") {
            EXPECT_EQ(count_of(r.log, "Bad image type"), 0u) << what << "\n" << r.log;
        }
        std::printf("damaged data: %-13s %-8s -> exit %d, %s; %s\n", c.file, damage_name(d), r.status,
                    e.ran_window ? "played to the end of its window" : "stopped at start-up",
                    e.line.substr(0, e.line.find('\n')).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, DamagedDataTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<data_file_case>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// The whole pack, as built, loads without a report: what the damaged runs
// report comes from the damage.
TEST(DamagedDataTest, WholePackRunsClean) {
    ASSERT_FALSE(test_support::read_file(kPack + "/scene.3DS").empty()) << "no data pack in " << kPack;
    for (const data_file_case& c : {data_file_case{"scene.3DS", 15}, data_file_case{"music.mp3", 89.5}}) {
        test_support::temp_dir dir;
        make_damaged_folder(dir, "", damage::missing);
        const run_result r = run_show(dir, c);
        expect_no_fault(r, c.file);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.log.find("Bad image type"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("3DS Loader: error"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("3DS Loader: warning"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("Error("), std::string::npos) << r.log;
        EXPECT_GT(count_of(r.log, "texture transferred"), 10u) << r.log;
    }
}

TEST(DamagedDataTest, EveryCheckedFileIsDamaged) {
    for (const char* name : data_files) {
        int found = 0;
        for (const data_file_case& c : kFiles) found += file_of(name) == c.file;
        EXPECT_EQ(found, 1) << name;
    }
}

}  // namespace
