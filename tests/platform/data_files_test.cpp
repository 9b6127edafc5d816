// Show data names resolved onto the data folder: separators, letter case, and
// names that try to leave the folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/data_files.h"
#include "support/temp_dir.h"

namespace {

class DataFilesTest : public ::testing::Test {
protected:
    test_support::temp_dir dir;
    std::string saved;
    void SetUp() override {
        saved = platform::data_dir();
        dir.write("data/g3.png", "g3");
        dir.write("data/scene.3DS", "scene");
        dir.write("data/music.mp3", "music");
        dir.write("data/Sub/Mesto.PNG", "mesto");
        dir.write("data/both.txt", "lower");
        dir.write("data/BOTH.txt", "upper");
        dir.write("secret.txt", "outside");
        platform::set_data_dir(dir.path() + "/data");
    }
    void TearDown() override { platform::set_data_dir(saved); }
};

TEST_F(DataFilesTest, NamesResolveIgnoringCaseAndSeparator) {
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
    const char* refused[] = {
        "data\\..\\secret.txt", "data/../secret.txt", "data\\sub\\..\\..\\secret.txt",
        "data\\Sub\\..\\g3.png",  // no climbing at all, even back inside
        "/etc/passwd", "\\data\\g3.png", "secret.txt", "data", "data\\", "data\\\\g3.png",
        "data\\sub", "data\\missing.png", "data\\g3.png\\x", "", "other\\g3.png", "data\\C:g3.png",
    };
    for (const char* name : refused) {
        std::string out;
        EXPECT_FALSE(platform::resolve_data_name(name, out)) << name << " -> " << out;
        EXPECT_EQ(platform::open_data_file(name, "rb"), nullptr) << name;
    }
    std::string out;
    EXPECT_FALSE(platform::resolve_data_name(nullptr, out));
}

TEST_F(DataFilesTest, ExplicitFolderWins) {
    platform::choose_data_dir((dir.path() + "/data").c_str(), "/nowhere/prog");
    EXPECT_EQ(platform::data_dir(), dir.path() + "/data");
}

}  // namespace
