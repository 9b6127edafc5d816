// The show's programs run as processes by the tests: a data folder to run
// them on, and a run with the options every run shares.
#pragma once
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace process_fixtures {

using words = std::vector<std::string>;

// SDL rendering offscreen and playing into its dummy driver (what the
// Windows programs do not read).
extern const words kHeadless;

// A data folder with every checked file; pictures and scene are empty files
// (their loaders report and the show goes on), the music is what the test
// gives; skip: a file left out ("data\\G3.PNG").
void write_data_folder(const test_support::temp_dir& dir, const std::string& music, const char* skip = nullptr);

// A program of the build folder, by its name without the platform's suffix.
std::string built_program(const std::string& name);

// program (a name in the build folder, or an absolute path) run in dir with
// lead, then --data dir/data --seed 7 and args.
test_support::program_run run_show_process(const std::string& program, const test_support::temp_dir& dir,
                                           const words& args, const words& env = kHeadless, const words& lead = {});

}  // namespace process_fixtures
