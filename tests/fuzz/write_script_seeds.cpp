// Writes the script reader's seed corpus into a folder: the compiled-in tables
// as --write-script writes them, and the same file with the things people's
// editors and the show's editor put in it (a byte order mark, CRLF line ends,
// comments and blank lines, labels with quotes, backslashes, tabs and
// non-ASCII text, long lines, numbers in other spellings).
#include <cstdio>
#include <fstream>
#include <string>

#include "script/script_file.h"

namespace {

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    if (!(out << text) || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    show_script builtin = builtin_script();
    const std::string show = format_script(builtin.tables());

    // Labels an author types: quotes, backslashes, a tab, non-ASCII text and a very long one.
    show_script typed = builtin_script();
    typed.sync_events[1].label = typed.keep_label("say \"hi\" \\ back\\slash");
    typed.sync_events[2].label = typed.keep_label("tab\there");
    typed.cues[1].label = typed.keep_label("veil \xC5\xBElt\xC3\xBD k\xC5\xAF\xC5\x88 \xE2\x80\x94 \xF0\x9F\x8E\xB5");
    typed.cues[2].label = typed.keep_label(std::string(3000, 'x') + "\\\"");
    typed.cues[3].label = typed.keep_label("");

    const struct {
        const char* name;
        std::string text;
    } seeds[] = {
        {"show.script", show},
        {"bom.script", "\xEF\xBB\xBF" + show},
        {"crlf.script", replaced(show, "\n", "\r\n")},
        {"typed_labels.script", format_script(typed.tables())},
        {"spaced.script", replaced(replaced(show, "\nsync ", "\n\n  # a comment\n\tsync\t "), "\ncue ", "\n   cue  ")},
        {"numbers.script", replaced(replaced(show, "schedule none 90\n", "schedule none 9.0e1\n"), "sync 0 ",
                                    "sync -0 ")},
        {"long_line.script", replaced(show, "\nschedule efekt_02 ", "\n#" + std::string(5000, '-') +
                                                                       "\nschedule efekt_02 " +
                                                                       std::string(200, '0'))},
        {"no_end_newline.script", show.substr(0, show.size() - 1)},
        {"refused_twice.script", replaced(show, "schedule efekt_02 ", "schedule efekt_01 ")},
        {"refused_open_quote.script", replaced(show, "\"start\"", "\"start")},
    };
    for (const auto& seed : seeds)
        if (!write_file(dir + seed.name, seed.text)) return 1;
    return 0;
}
