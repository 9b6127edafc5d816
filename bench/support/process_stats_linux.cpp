// Linux: the driver's allocations reach the program's operator new (ELF
// symbols interpose), told apart by the libraries on the call stack.
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>

#include <cstring>

#include "bench/support/process_stats.h"

bool called_from_driver() {
    void* frames[24];
    const int n = backtrace(frames, 24);
    for (int i = 1; i < n; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) && info.dli_fname &&
            (std::strstr(info.dli_fname, "LLVM") || std::strstr(info.dli_fname, "_dri") ||
             std::strstr(info.dli_fname, "gallium") || std::strstr(info.dli_fname, "libGL")))
            return true;
    }
    return false;
}

long peak_memory_kib() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}
