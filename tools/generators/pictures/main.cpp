// make_pictures: paints the show's sixteen pictures into a data folder, and optionally a contact sheet.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/generators/pictures/hud_font.h"
#include "tools/generators/pictures/pictures.h"

using namespace pictures;

int main(int argc, char** argv) {
    std::string folder, sheet_path;
    // Options are read left to right: "--sheet" takes the next argument, and the first bare
    // argument is the folder. A second bare argument, any other option or a trailing "--sheet"
    // clears both and ends the loop, which then falls into the usage message.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc) sheet_path = argv[++i];
        else if (argv[i][0] != '-' && folder.empty()) folder = argv[i];
        else folder.clear(), sheet_path.clear(), i = argc;  // anything else: usage
    }
    // Either output alone is enough. Exit status 2 marks a usage error, kept apart from 1 for
    // failures.
    if (folder.empty() && sheet_path.empty()) {
        std::fprintf(stderr, "usage: make_pictures [DATA_FOLDER] [--sheet FILE.png]\n");
        return 2;
    }
    if (!folder.empty()) {
        std::error_code ec;
        // With an error_code this reports instead of throwing; a folder that already exists is not
        // an error.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "make_pictures: cannot create folder %s: %s\n", folder.c_str(), ec.message().c_str());
            return 1;
        }
    }
    typesetter type;
    std::vector<made_picture> made;
    bool ok = true;
    // Every picture is painted and packed even without a folder, because the contact sheet is
    // built from the packed bytes and so shows the same dithering as the files.
    for (const picture& p : picture_list()) {
        canvas c = p.paint(type, p.w, p.h, p.variant);
        made.push_back({p.name, p.w, p.h, to_rgb8(c, p.dither5)});
        // The call comes before "&& ok", so a failed write is remembered while the remaining
        // pictures are still written.
        if (!folder.empty()) ok = write_png(folder + "/" + p.name, p.w, p.h, made.back().rgb8) && ok;
    }
    if (!folder.empty()) ok = write_hud_font(type, folder + "/hudfont.png") && ok;  // for rehearsals only
    if (!sheet_path.empty()) {
        canvas sheet = contact_sheet(type, made);
        ok = write_png(sheet_path, sheet.w, sheet.h, to_rgb8(sheet, false)) && ok;
    }
    if (!type.ok()) ok = false;  // lettering missing: the pack is not fit to show
    if (ok && !folder.empty()) std::printf("make_pictures: wrote %zu pictures to %s\n", made.size(), folder.c_str());
    return ok ? 0 : 1;
}
