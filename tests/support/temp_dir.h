// Scratch folders for tests that write files (data folders, fixtures).
#pragma once
#include <string>

namespace test_support {

// A fresh empty folder under the system temp dir, removed by the destructor.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    const std::string& path() const { return path_; }
    // Writes bytes to path()/relative (folders are created); returns the full path.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path_;
};

// The whole file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// Runs a shell command; returns its exit status and fills output with stdout+stderr.
int run_command(const std::string& command, std::string& output);

}  // namespace test_support
