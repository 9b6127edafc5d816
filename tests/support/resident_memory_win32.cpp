// Windows: the working set, from the process status API.
#include <windows.h>
#include <psapi.h>

#include "support/resident_memory.h"

namespace test_support {

size_t resident_bytes() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    return GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc) ? pmc.WorkingSetSize : 0;
}

}  // namespace test_support
