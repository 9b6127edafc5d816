// Windows: a DLL's operator new is its own runtime's, so the GL driver's
// allocations never reach the program's counting operator; all it counts
// is the show's.
#include <windows.h>
#include <psapi.h>

#include "bench/support/process_stats.h"

bool called_from_driver() { return false; }

long peak_memory_kib() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return 0;
    return static_cast<long>(pmc.PeakWorkingSetSize / 1024);
}
