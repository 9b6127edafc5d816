// A whole file read into memory, by its path on this system (for a data name,
// see read_data_file in platform/data_files.h).
#pragma once
#include <string>

namespace platform {

// The file's bytes in `bytes`. False when it cannot be opened or read, with
// errno saying why.
bool read_file(const std::string& path, std::string& bytes);

}  // namespace platform
