// Test programs are headless by construction: unless the caller chose
// otherwise, SDL renders offscreen and plays into its dummy audio driver.
#include <cstdlib>

namespace {
struct headless_defaults {
    headless_defaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} const defaults;
}  // namespace
