// The checksum tool on one image, run twice, as `sumtik IMAGE.V64`.
#include "fuzz_run.h"
#include "sumtik.h"

int sumtik_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string before(reinterpret_cast<const char*>(data), size);
    const std::string path = scratch_path("IMAGE.V64");
    clear_scratch();
    write_file(path, before);
    ToolResult runs[2];
    std::string after[2];
    for (int k = 0; k < 2; k++) {
        sumtik_reset();
        runs[k] = run_tool(sumtik_main, {"sumtik", path});
        if (!read_file(path, &after[k])) check_failed("sumtik: the image is gone after the run");
        check_folder("sumtik", scratch_names(), {"IMAGE.V64"});
    }
    check_checksum_runs(before, runs[0], after[0], runs[1], after[1]);
    clear_scratch();
    return 0;
}
