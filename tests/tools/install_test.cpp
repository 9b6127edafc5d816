// The programs installed as a user installs them (cmake --install into a
// prefix) and run from another folder: an installed program finds its data
// by itself.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

TEST(InstallTest, InstalledProgramPlaysFromAnyFolder) {
    test_support::temp_dir root;
    const std::string prefix = root.path() + "/prefix";
    std::string log;
    ASSERT_EQ(test_support::run_command("'" SHOW_CMAKE_COMMAND "' --install '" SHOW_BINARY_DIR "' --prefix '" + prefix + "'",
                                        log),
              0)
        << log;
    for (const char* program : {"show_console", "show_fullscreen", "show_windowed", "show_capture"})
        EXPECT_EQ(test_support::run_command("test -x '" + prefix + "/bin/" + program + "'", log), 0) << program;
    EXPECT_EQ(test_support::run_command("test -f '" + prefix + "/share/applications/tramvel.desktop'", log), 0);

    // From a folder with no data in it, with no --data.
    root.write("elsewhere/note.txt", "not the data");
    const int status = test_support::run_command("cd '" + root.path() +
                                                     "/elsewhere' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                                     prefix + "/bin/show_windowed' --start 89 --seed 3",
                                                 log);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.rfind("Selected pixel format: ", 0), 0u) << log;
    EXPECT_NE(log.find("3DS Loader: "), std::string::npos) << log;
    EXPECT_NE(log.find("texture transferred"), std::string::npos) << log;
    EXPECT_EQ(log.find("File not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error("), std::string::npos) << log;
}

}  // namespace
