#include "dump.h"

int main(int argc, char** argv) { return n64dump_main(argc, argv); }
