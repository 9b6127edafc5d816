// The windowed show with a second thread that injects SDL events into its
// queue the way SDL delivers them, for the shell's tests of faults while the
// show runs:
//   show_fault_runner close|sound-removed DELAY [show options]
// DELAY seconds after the sound device opened: "close" pushes the window
// manager's close (a window event CLOSE, then QUIT as for the last window);
// "sound-removed" pushes the removal of the open output device.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "sound-removed") != 0)) {
        std::fprintf(stderr, "usage: %s close|sound-removed DELAY [show options]\n", argv[0]);
        return 2;
    }
    const std::string fault = argv[1];
    const double delay = std::atof(argv[2]);
    std::atomic<bool> done{false};
    std::thread injector([&] {
        uint32_t device = 0;
        while (!done && (device = platform::audio_device_id()) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        if (done) return;
        // Said before it is delivered, so that the show's own answer always
        // comes after this line in the output, however slow the show runs.
        std::printf("injected %s\n", fault.c_str());
        std::fflush(stdout);
        SDL_Event e{};
        if (fault == "close") {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = 1;  // the show's only window
            SDL_PushEvent(&e);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        } else {
            e.type = SDL_AUDIODEVICEREMOVED;
            e.adevice.which = device;
            e.adevice.iscapture = 0;
            SDL_PushEvent(&e);
        }
    });
    // The show sees its own name and options.
    std::vector<char*> args = {argv[0]};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
    const int status = run_show(windowed_settings(), static_cast<int>(args.size()), args.data());
    done = true;
    injector.join();
    return status;
}
