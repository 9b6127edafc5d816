// Entry of show_fullscreen.
#include "shell/shell.h"

int main(int argc, char** argv) { return run_show(fullscreen_settings(), argc, argv); }
