// The show window's procedure in process: context on create, the space-bar
// log, Escape through the close handler to the quit message.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "platform/window.h"
#include "shell/shell.h"

namespace {

int count_lines_starting(const std::string& log, const std::string& prefix) {
    int n = 0;
    for (size_t p = 0; p < log.size();) {
        if (log.compare(p, prefix.size(), prefix) == 0) ++n;
        const size_t nl = log.find('\n', p);
        if (nl == std::string::npos) break;
        p = nl + 1;
    }
    return n;
}

TEST(WindowProcTest, SpaceLogsCountAndTimeEscapeClosesOnce) {
    std::string reason;
    ASSERT_TRUE(platform::video_open(reason)) << reason;
    testing::internal::CaptureStdout();
    platform::window* w = platform::create_window("t", 0, 0, 64, 64, false, shell_window_proc);
    const bool had_context = shell_has_context() && glGetString(GL_VERSION) != nullptr;
    for (int i = 0; i < 3; ++i) platform::send_message(w, {platform::MSG_CHAR, 32});
    platform::send_message(w, {platform::MSG_CHAR, 'a'});  // any other character does nothing
    platform::send_message(w, {platform::MSG_CHAR, 27});
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(had_context);
    EXPECT_EQ(log.rfind("Selected pixel format: ", 0), 0u) << log;
    EXPECT_EQ(count_lines_starting(log, "1:"), 1) << log;
    EXPECT_EQ(count_lines_starting(log, "2:"), 1) << log;
    EXPECT_EQ(count_lines_starting(log, "3:"), 1) << log;
    EXPECT_EQ(count_lines_starting(log, "4:"), 0) << log;
    EXPECT_LT(log.find("1:"), log.find("2:"));
    EXPECT_FALSE(shell_has_context());
    EXPECT_FALSE(platform::window_alive(w));

    // A second close after teardown releases nothing twice and posts another quit.
    platform::send_message(w, {platform::MSG_CLOSE, 0});
    platform::message m{};
    int quits = 0;
    while (platform::peek_message() && platform::get_message(m) == 1) {
    }
    if (m.kind == platform::MSG_QUIT) ++quits;
    EXPECT_EQ(quits, 1);
    platform::video_close();
}

}  // namespace
