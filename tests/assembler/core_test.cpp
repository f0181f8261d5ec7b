// The assembler run in-process: what it leaves of the page store.
#include <gtest/gtest.h>

#include "asm_state.h"
#include "page_store.h"
#include "tool_run.h"

TEST(AssemblerCore, EveryRunGivesItsStoresBack) {
    std::string dir = scratch_dir("asm_core_stores");
    write_text(dir + "/ok.asm", crlf("DW V\n PROC p\nL: MOVE 4,V\n BEQ 0,0,L\n RETF\n"));
    write_text(dir + "/bad.asm", crlf(" FOO\n BEQ 0,0,NOWHERE\n"));
    std::string ok = dir + "/ok.asm", bad = dir + "/bad.asm", obj = dir + "/out.obj";
    std::string big = dir + "/big.asm";
    write_text(big, std::string(1048576, ' '));

    ems_reset();
    const char* runs[][3] = {{"mixor", ok.c_str(), obj.c_str()},
                             {"mixor", bad.c_str(), obj.c_str()},
                             {"mixor", big.c_str(), obj.c_str()}};
    int expected[] = {0, 1, 1};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(assembler_main(3, const_cast<char**>(runs[i])), expected[i]);
        EXPECT_EQ(ems_live_allocations(), 0u) << "run " << i;
        EXPECT_EQ(ems_mapped_handle[3], 0) << "window 3 is never used";
    }
    const char* usage[] = {"mixor", "only-one"};
    EXPECT_EQ(assembler_main(2, const_cast<char**>(usage)), 1);
    EXPECT_EQ(ems_live_allocations(), 0u);
}
