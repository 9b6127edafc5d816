// The data files' list and their check before the show loads.
#include "shell/show_data.h"

#include <cstdio>
#include <iostream>

#include "platform/data_files.h"

// More names than DATA_FILE_COUNT do not compile, so adding a file means raising the count too.
const char* const data_files[DATA_FILE_COUNT] = {
    "data\\music.mp3",   "data\\elektrik.png", "data\\scene.3DS",    "data\\FLARE.PNG",  "data\\forsale.png",
    "data\\GOODLUCK.PNG", "data\\mesto.png",    "data\\okvetie2.png", "data\\DAVUDEMO.PNG", "data\\svetlo.png",
    "data\\tycinky.png",  "data\\trava.png",    "data\\wood.png",     "data\\cloud1.PNG",  "data\\G1.PNG",
    "data\\Cloud2.PNG",   "data\\G2.PNG",       "data\\G3.PNG",
};

bool check_data_files() {
    for (const char* name : data_files) {
        // Each file is only opened and closed again, so only whether it opens is checked, not what
        // it holds.
        FILE* f = platform::open_data_file(name, "rb");
        if (!f) {
            std::cout << "File not found: " << name << std::endl;
            // The check stops here, so files after the first missing one are not reported until it
            // is found.
            return false;
        }
        std::fclose(f);
    }
    return true;
}
