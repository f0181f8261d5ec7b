#include "diagnostics.h"
#include "asm_state.h"

int main(int argc, char** argv) {
    buffer_console();
    return assembler_main(argc, argv);
}
