// What the frame benchmark asks of the process, one back end per platform
// (process_stats_linux.cpp, process_stats_win32.cpp).
#pragma once

// Whether the allocation being made comes from the GL driver's code.
bool called_from_driver();
// The process's peak memory (resident set, working set on Windows) in KiB.
long peak_memory_kib();
