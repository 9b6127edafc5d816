// Entry of show_console.
#include "shell/shell.h"

int main(int argc, char** argv) { return run_show(console_settings(), argc, argv); }
