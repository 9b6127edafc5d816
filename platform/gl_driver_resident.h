// Sanitizer builds: keeps the OpenGL driver loaded until the process ends.
#pragma once

namespace platform {

// SDL unloads EGL and the GL driver when video closes. LeakSanitizer reports
// at exit, and a leak made inside unloaded code has no module name, so the
// driver's own leaks could not be told from ours. Called once a GL context
// exists; marks every loaded driver library as never to be unloaded. Does
// nothing in builds without AddressSanitizer.
void keep_gl_driver_resident();

}  // namespace platform
