// The assembler on one source, as `mixor SRC.ASM OUT.OBJ`, with LF and with
// CR LF line ends.
#include "asm_state.h"
#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_compile("mixor", assembler_main, asm_reset, "SRC.ASM", data, size);
    return 0;
}
