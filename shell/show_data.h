// The show's data files as the show names them: the files checked before
// anything is loaded, and the music's name as the audio layer opens it. Every
// program loads the show through shell/show_session.h, which runs the check.
#pragma once

// The files checked before anything is loaded, in this order.
constexpr int DATA_FILE_COUNT = 18;
extern const char* const data_files[DATA_FILE_COUNT];

// The music (the first checked file), as the show opens and decodes it.
constexpr const char* MUSIC_DATA_NAME = "./DATA/music.mp3";

// Opens and closes each data file in order; logs "File not found: <name>" and
// returns false at the first that cannot be opened.
bool check_data_files();
