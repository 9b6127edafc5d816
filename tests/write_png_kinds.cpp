// Writes the PNGs of every kind the PNG back ends must agree on
// (fixtures::png_kinds, and the one with a broken CRC) into a folder, one
// NAME.png a kind, for comparing a build whose decoder cannot be linked into
// the tests (WIC, on Windows).
#include <cstdio>
#include <string>
#include <vector>

#include "image_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_png_kinds FOLDER\n");
        return 2;
    }
    int written = 0;
    std::vector<fixtures::named_bytes> files = fixtures::png_kinds();
    files.push_back(fixtures::png_with_bad_data_crc());
    for (const fixtures::named_bytes& file : files) {
        const std::string path = std::string(argv[1]) + "/" + file.name + ".png";
        FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d files in %s\n", written, argv[1]);
    return 0;
}
