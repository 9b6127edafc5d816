// Data-file names as the show writes them ("data\G3.PNG", "./DATA/music.mp3",
// "DATA\SCENE.3DS", "data\" + a name read from the scene file) resolved onto
// this platform: "\" and "/" both separate, letter case is ignored in every
// component, and the result never leaves the data folder.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

// The folder that stands for "data" in every name. Set once at start-up:
// --data DIR, else ./data when it exists, else the data folder beside the
// program, else the installed one (<prefix>/share/<project>/data for a program
// in <prefix>/bin).
void set_data_dir(const std::string& dir);
const std::string& data_dir();
// Picks the folder as above; program_path is argv[0] (the running program's
// own path is taken instead where the system tells it).
void choose_data_dir(const char* explicit_dir, const char* program_path);
// The data folder of a program at program_path when ./data is not there:
// beside it when that exists, else the installed one when that exists, else
// the one beside it (whose absence the data check then reports).
std::string program_data_dir(const std::string& program_path);

// Maps a show name onto an existing file below the data folder. The name's
// first component (after any "." components) must be "data" in any case.
// Returns false, leaving out untouched, when the name is malformed, would
// climb out of the folder ("..", absolute), or no file matches.
bool resolve_data_name(const char* name, std::string& out);

// fopen of a resolved name; null (errno ENOENT) when it does not resolve.
FILE* open_data_file(const char* name, const char* mode);

// Reads a whole data file into memory. False when it cannot be opened or read.
bool read_data_file(const char* name, std::string& bytes);

}  // namespace platform
