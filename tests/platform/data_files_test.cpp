// Show data names resolved onto the data folder: separators, letter case, and
// names that try to leave the folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/data_files.h"
#include "support/temp_dir.h"

namespace {

// Each test gets a fresh temporary folder whose data subfolder becomes the data folder, so names
// resolve against known files only.
class DataFilesTest : public ::testing::Test {
protected:
    test_support::temp_dir dir;
    // The data folder in force before SetUp, put back by TearDown so later tests see the folder
    // they started with.
    std::string saved;
    void SetUp() override {
        saved = platform::data_dir();
        dir.write("data/g3.png", "g3");
        dir.write("data/scene.3DS", "scene");
        dir.write("data/music.mp3", "music");
        dir.write("data/Sub/Mesto.PNG", "mesto");
        // Two names that differ only in letter case, so a name can match one exactly and the other
        // only after case folding.
        dir.write("data/both.txt", "lower");
        dir.write("data/BOTH.txt", "upper");
        // Beside the data folder, not in it: the file that the climbing names refused below would
        // reach.
        dir.write("secret.txt", "outside");
        platform::set_data_dir(dir.path() + "/data");
    }
    void TearDown() override { platform::set_data_dir(saved); }
};

TEST_F(DataFilesTest, NamesResolveIgnoringCaseAndSeparator) {
    // Each name starts with the data folder's own name, in any case and with either separator, and
    // maps onto the folder set above; for example "DATA\\SCENE.3DS" reads <dir>/data/scene.3DS.
    struct { const char* name; const char* content; } cases[] = {
        {"data\\G3.PNG", "g3"},
        {"DATA\\SCENE.3DS", "scene"},
        {"./DATA/music.mp3", "music"},
        {"data/sub/MESTO.png", "mesto"},
        {"data\\Sub\\Mesto.PNG", "mesto"},
        {"data\\BOTH.txt", "upper"},  // an exact match wins over a case-folded one
        {"data\\both.txt", "lower"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        ASSERT_TRUE(platform::read_data_file(c.name, bytes)) << c.name;
        EXPECT_EQ(bytes, c.content) << c.name;
    }
}

TEST_F(DataFilesTest, NamesOutsideTheFolderOrMalformedAreRefused) {
    // Refused: any ".." segment, absolute names, names not starting with data, the folder itself,
    // empty segments, a subfolder, a missing file, a path through a file, and a drive prefix
    // inside a segment.
    const char* refused[] = {
        "data\\..\\secret.txt", "data/../secret.txt", "data\\sub\\..\\..\\secret.txt",
        "data\\Sub\\..\\g3.png",  // no climbing at all, even back inside
        "/etc/passwd", "\\data\\g3.png", "secret.txt", "data", "data\\", "data\\\\g3.png",
        "data\\sub", "data\\missing.png", "data\\g3.png\\x", "", "other\\g3.png", "data\\C:g3.png",
    };
    for (const char* name : refused) {
        std::string out;
        // Resolving and opening must both refuse; out is printed so a wrong resolution shows what
        // it produced.
        EXPECT_FALSE(platform::resolve_data_name(name, out)) << name << " -> " << out;
        EXPECT_EQ(platform::open_data_file(name, "rb"), nullptr) << name;
    }
    std::string out;
    // A null name is refused like an empty one.
    EXPECT_FALSE(platform::resolve_data_name(nullptr, out));
}

// Without ./data: the folder beside the program, else the installed one
// (<prefix>/share/<project>/data for <prefix>/bin/program), else "beside" for
// the data check to report.
TEST(ProgramDataDir, BesideTheProgramThenTheInstalledFolder) {
    test_support::temp_dir root;
    const std::string p = root.path();
    root.write("build/data/music.mp3", "m");
    root.write("build/show_windowed", "");
    // SHOW_PROJECT_NAME is pasted between string literals, so it must be a string literal itself.
    root.write("prefix/share/" SHOW_PROJECT_NAME "/data/music.mp3", "m");
    root.write("prefix/bin/show_windowed", "");
    // "both" has data beside the program and an installed folder: the case below shows the folder
    // beside wins.
    root.write("both/bin/data/music.mp3", "m");
    root.write("both/share/" SHOW_PROJECT_NAME "/data/music.mp3", "m");
    // "bare" has neither folder, so the result falls back to the path beside the program.
    root.write("bare/bin/show_windowed", "");
    struct {
        std::string program, data;
    } cases[] = {
        {p + "/build/show_windowed", p + "/build/data"},
        {p + "/prefix/bin/show_windowed", p + "/prefix/bin/../share/" SHOW_PROJECT_NAME "/data"},
        {p + "/both/bin/show_windowed", p + "/both/bin/data"},
        {p + "/bare/bin/show_windowed", p + "/bare/bin/data"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::program_data_dir(c.program), c.data) << c.program;
}

TEST_F(DataFilesTest, ExplicitFolderWins) {
    // An explicit folder is taken even though the program path points nowhere.
    platform::choose_data_dir((dir.path() + "/data").c_str(), "/nowhere/prog");
    EXPECT_EQ(platform::data_dir(), dir.path() + "/data");
}

}  // namespace
