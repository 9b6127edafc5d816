// Sanitizer builds: the loaded GL driver libraries marked never to be unloaded.
#include "platform/gl_driver_resident.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SHOW_ASAN 1
#endif

#ifdef SHOW_ASAN
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <initializer_list>
#endif

namespace platform {

#ifdef SHOW_ASAN
namespace {

// The libraries of the driver stack: EGL (glvnd and Mesa), the DRI driver, gallium, LLVM.
bool is_driver_library(const char* path) {
    for (const char* part : {"libEGL", "_dri.so", "libgallium", "libLLVM", "libglapi"})
        if (std::strstr(path, part)) return true;
    return false;
}

int pin_driver_library(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && is_driver_library(info->dlpi_name))
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // no new reference
    return 0;
}

}  // namespace

void keep_gl_driver_resident() { dl_iterate_phdr(pin_driver_library, nullptr); }

}  // namespace platform

// The sanitizer runtime's hook for default options. Its __tls_get_addr
// interceptor (GCC up to 13) takes a dynamic TLS block that happens to start
// 16 bytes past a page boundary for an old glibc layout and reads a size and
// start from the words before it; the driver libraries are loaded with
// dlopen and use such blocks, and LeakSanitizer's scan at exit then now and
// then faults on that made-up range ("Tracer caught signal 11"). Without the
// interceptor the blocks are not scanned as roots; what the driver keeps
// there is the driver's, and its leaks are suppressed by library anyway.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace platform {
#else
void keep_gl_driver_resident() {}
#endif

}  // namespace platform
