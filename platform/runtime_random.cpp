// Linear congruential generator: x = x * 214013 + 2531011, value (x >> 16) & 0x7FFF.
#include "platform/runtime_random.h"

namespace {
uint32_t g_state = 1;
uint32_t g_seed = 1;
}  // namespace

void show_srand(uint32_t seed) {
    g_state = seed;
    g_seed = seed;
}

uint32_t show_seed() { return g_seed; }

int show_rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}
