// Test programs are headless by construction: unless the caller chose
// otherwise, SDL renders offscreen and plays into its dummy audio driver.
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOW_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SHOW_TEST_ASAN 1
#endif

namespace {
struct headless_defaults {
    headless_defaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef SHOW_TEST_ASAN
        // LeakSanitizer stops every thread to scan for leaks at exit; driver
        // threads that end at that moment have crashed it now and then. So
        // under the sanitizers the GL driver starts none: llvmpipe renders on
        // the calling thread and the shader cache (a thread of its own) is
        // off. The programs the tests start inherit this. Leak checking
        // itself is unchanged.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#endif
    }
} const defaults;
}  // namespace
