// Writes the reader's test fixtures into a folder as the fuzzer's seed corpus.
#include <cstdio>
#include <string>

#include "scene_fixtures.h"
#include "tools/scene3ds/chunk_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : fixtures3ds::all())
        if (!scene3ds::write_file(std::string(argv[1]) + "/" + name, bytes)) return 1;
    return 0;
}
