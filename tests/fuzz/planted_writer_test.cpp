// A planted fault, in this test program only: the object writer drops the
// NUL of every name of 31 bytes. The write-back check must stop the run on
// an object that holds one.
#include <gtest/gtest.h>

#include <cstring>

#include "objfmt.h"
#include "oracles.h"

extern "C" void __real__Z17write_link_recordP8_IO_FILEPKcj(FILE* f, const char* name, uint32_t value);

extern "C" void __wrap__Z17write_link_recordP8_IO_FILEPKcj(FILE* f, const char* name, uint32_t value) {
    if (std::strlen(name) != 31) return __real__Z17write_link_recordP8_IO_FILEPKcj(f, name, value);
    std::fwrite(name, 1, 31, f);
    write_u32(f, value);
}

TEST(PlantedWriterFault, WriteBackCheckStopsTheRun) {
    // kind M, PROCS: one name of 31 bytes = 0, other tables empty, no code.
    std::string object(1, 'M');
    object.append("\0\1", 2).append(31, 'p').append(5, '\0');
    object += std::string(12, '\0');
    std::string short_name(1, 'M');
    short_name.append("\0\1p\0\0\0\0\0", 8).append(12, '\0');
    check_compile_outcome("mixor", ToolResult{}, &short_name);
    EXPECT_DEATH(check_compile_outcome("mixor", ToolResult{}, &object),
                 "fuzz check failed: mixor: writing the object again from what was read gives other bytes");
}
