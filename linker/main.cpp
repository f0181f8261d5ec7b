/*
 * Guards the standard descriptors before vantor_main runs, whose result becomes the exit status.
 */
#include "diagnostics.h"
#include "linker.h"

int main(int argc, char** argv) {
    guard_standard_descriptors();
    return vantor_main(argc, argv);
}
