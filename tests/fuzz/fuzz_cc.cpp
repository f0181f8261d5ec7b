// The compiler on one source, as `karvel SRC.C OUT.OBJ`, with LF and with
// CR LF line ends.
#include "fuzz_run.h"
#include "karvel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_compile("karvel", karvel_main, karvel_reset, "SRC.C", data, size);
    return 0;
}
