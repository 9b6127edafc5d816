// The option reader every program reads its command line with: the rules in
// one table of command lines, and the usage printed from the same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/option_reader.h"

namespace {

struct test_options {
    std::string name;
    int flags = 0;
};

const option_row<test_options> kRows[] = {
    {"--name", "NAME", "a name, not empty",
     [](test_options& o, const char* v, std::string& problem) {
         if (!*v) {
             problem = "--name: the name is empty";
             return false;
         }
         o.name = v;
         return true;
     }},
    {"--flag", nullptr, "a flag",
     [](test_options& o, const char* v, std::string&) {
         ++o.flags;
         return v == nullptr;  // a flag is given no value
     }},
};

TEST(OptionReaderTest, CommandLinesReadByTheirRows) {
    const struct {
        std::vector<const char*> args;
        options_read outcome;
        const char* problem;  // for bad
        const char* name;     // what the rows were given
        int flags;
    } cases[] = {
        {{}, options_read::run, "", "", 0},
        {{"--flag", "--name", "x"}, options_read::run, "", "x", 1},
        {{"--name", "a", "--name", "b"}, options_read::run, "", "b", 0},  // the last one counts
        {{"--name", "--flag"}, options_read::run, "", "--flag", 0},        // a value is taken as given
        {{"--name"}, options_read::bad, "--name: the value (NAME) is missing", "", 0},
        {{"--name", ""}, options_read::bad, "--name: the name is empty", "", 0},
        {{"--bogus"}, options_read::bad, "unknown option '--bogus'", "", 0},
        {{"--flag=1"}, options_read::bad, "unknown option '--flag=1'", "", 0},
        {{"-h", "--bogus"}, options_read::help, "", "", 0},  // reading stops at help
        {{"--flag", "--help", "--name"}, options_read::help, "", "", 1},
        {{"--version", "--bogus"}, options_read::version, "", "", 0},
        {{"--bogus", "--help"}, options_read::bad, "unknown option '--bogus'", "", 0},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("program")};
        std::string line;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            line += std::string(" ") + a;
        }
        test_options o;
        std::string problem;
        EXPECT_EQ(read_options(static_cast<int>(argv.size()), argv.data(), kRows, o, problem), c.outcome) << line;
        EXPECT_EQ(problem, c.problem) << line;
        if (c.outcome != options_read::bad) {
            EXPECT_EQ(o.name, c.name) << line;
            EXPECT_EQ(o.flags, c.flags) << line;
        }
    }
}

// One line per row in the table's order, the value's name beside the option,
// the help and version lines last; a long option still leaves a space.
TEST(OptionReaderTest, UsageListsEveryRowThenHelpAndVersion) {
    EXPECT_EQ(options_usage("prog", "Does a thing.", kRows),
              "usage: prog [OPTION]...\n"
              "Does a thing.\n"
              "\n"
              "  --name NAME        a name, not empty\n"
              "  --flag             a flag\n"
              "  -h, --help         print this help and exit\n"
              "  --version          print the version and exit\n");
    EXPECT_EQ(usage_line("--write-script", "FILENAME", "write"), "  --write-script FILENAME write\n");
}

}  // namespace
