#include "diagnostics.h"
#include "dump.h"

int main(int argc, char** argv) {
    guard_standard_descriptors();
    return n64dump_main(argc, argv);
}
