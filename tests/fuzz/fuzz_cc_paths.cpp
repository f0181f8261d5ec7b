// The compiler on one source on its fast paths and on its general path
// alone, as `karvel SRC.C OUT.OBJ` with the source as given, with LF and
// with CR LF line ends, and once with --listing: every run must print and
// write the same bytes both ways.
#include "karvel.h"
#include "path_runs.h"

namespace {

FolderRun compile(const std::string& source, bool general_only, bool listing) {
    clear_scratch();
    write_file(scratch_path("SRC.C"), source);
    std::vector<std::string> args = {"karvel"};
    if (listing) args.insert(args.end(), {"--listing", scratch_path("OUT.LST")});
    args.insert(args.end(), {scratch_path("SRC.C"), scratch_path("OUT.OBJ")});
    karvel_reset();
    compiler.general_only = general_only;
    return run_in_scratch("karvel", karvel_main, args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_translator_paths("karvel", compile, data, size);
    return 0;
}
