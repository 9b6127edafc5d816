// The show's one random sequence, with the 0 ... 32767 range its formulas
// assume (the C library here has a wider one). Seeded once at start-up.
#pragma once
#include <cstdint>

#define SHOW_RAND_MAX 32767

void show_srand(uint32_t seed);
// The seed last given to show_srand (1 before any), to start the sequence over.
uint32_t show_seed();
int show_rand();
