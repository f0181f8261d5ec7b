// The linker on up to eight objects (split_link_input) on its fast paths and
// on its general path alone, without and with --map: every run must print and
// write the same bytes both ways.
#include "linker.h"
#include "path_runs.h"

namespace {

FolderRun link(const std::vector<std::string>& pieces, bool general_only, bool map) {
    clear_scratch();
    std::vector<std::string> args = {"vantor"};  // START.V64 is read from beside this program
    if (map) args.insert(args.end(), {"--map", scratch_path("LINK.MAP")});
    for (size_t k = 0; k < pieces.size(); k++) {
        std::string name = scratch_path(("o" + std::to_string(k + 1) + ".obj").c_str());
        write_file(name, pieces[k]);
        args.push_back(name);
    }
    link_reset();
    linker.general_only = general_only;
    return run_in_scratch("vantor", vantor_main, args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces = split_link_input(input);
    for (bool map : {false, true}) {
        FolderRun fast = link(pieces, false, map);
        FolderRun general = link(pieces, true, map);
        check_paths_agree("vantor", fast, general);
    }
    clear_scratch();
    return 0;
}
