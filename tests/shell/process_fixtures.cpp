// Data folders and runs for the tests that start the show's programs.
#include "shell/process_fixtures.h"

#include "shell/show_data.h"

namespace process_fixtures {

const words kHeadless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

void write_data_folder(const test_support::temp_dir& dir, const std::string& music, const char* skip) {
    for (const char* name : data_files) {
        // The skip is compared with the full name, prefix included (such as "data\\G3.PNG"), so a
        // bare "G3.PNG" leaves nothing out.
        if (skip && std::string(name) == skip) continue;
        const std::string file = std::string(name).substr(5);  // after "data\"
        // Only music.mp3 gets the test's content; every other file is written empty.
        dir.write("data/" + file, file == "music.mp3" ? music : std::string());
    }
}

std::string built_program(const std::string& name) { return SHOW_BINARY_DIR "/" + name + test_support::kProgramSuffix; }

test_support::program_run run_show_process(const std::string& program, const test_support::temp_dir& dir,
                                           const words& args, const words& env, const words& lead) {
    words all = lead;
    // Order is lead, these shared options, then args: args {"--seed", "x"} gives --data DIR/data
    // --seed 7 --seed x.
    all.insert(all.end(), {"--data", dir.path() + "/data", "--seed", "7"});
    all.insert(all.end(), args.begin(), args.end());
    // A name starting with '/' is used as given; the run's working directory is dir.
    return test_support::run_program(program[0] == '/' ? program : built_program(program), all, dir.path(), env);
}

}  // namespace process_fixtures
