/*
 * Passes the command line straight to vantor_main, whose result becomes the exit status.
 */
#include "linker.h"

int main(int argc, char** argv) { return vantor_main(argc, argv); }
