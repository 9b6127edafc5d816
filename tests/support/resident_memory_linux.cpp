// Linux: the resident set from /proc/self/statm, in pages.
#include <unistd.h>

#include <fstream>

#include "support/resident_memory.h"

namespace test_support {

size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace test_support
