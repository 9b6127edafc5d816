// Entry of show_windowed.
#include "shell/shell.h"

int main(int argc, char** argv) { return run_show(windowed_settings(), argc, argv); }
