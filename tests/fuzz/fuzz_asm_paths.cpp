// The assembler on one source on its fast paths and on its general path
// alone, as `mixor SRC.ASM OUT.OBJ` with the source as given, with LF and
// with CR LF line ends, and once with --listing: every run must print and
// write the same bytes both ways.
#include "asm_state.h"
#include "path_runs.h"

namespace {

FolderRun assemble(const std::string& source, bool general_only, bool listing) {
    clear_scratch();
    write_file(scratch_path("SRC.ASM"), source);
    std::vector<std::string> args = {"mixor"};
    if (listing) args.insert(args.end(), {"--listing", scratch_path("OUT.LST")});
    args.insert(args.end(), {scratch_path("SRC.ASM"), scratch_path("OUT.OBJ")});
    asm_reset();
    assembler.general_only = general_only;
    FolderRun run = run_in_scratch("mixor", assembler_main, args);
    assembler.general_only = false;
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_translator_paths("mixor", assemble, data, size);
    return 0;
}
