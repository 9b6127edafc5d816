// The test process's resident memory, one back end per platform
// (resident_memory_linux.cpp, resident_memory_win32.cpp).
#pragma once
#include <cstddef>

namespace test_support {

// Bytes of this process in physical memory now (Linux: the resident set;
// Windows: the working set); 0 when it cannot be read.
size_t resident_bytes();

}  // namespace test_support
