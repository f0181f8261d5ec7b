// The object reader alone: whatever it reads to the exact end of the bytes
// writes back to the same bytes.
#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ObjectFile object;
    std::string why;
    if (read_object_bytes(bytes, &object, &why) && write_object_bytes(object) != bytes)
        check_failed("object reader: writing what was read gives other bytes");
    return 0;
}
