#include "asm_state.h"

int main(int argc, char** argv) { return assembler_main(argc, argv); }
