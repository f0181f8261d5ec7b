// The linker on up to eight objects (the input split at every "|OBJ|", as
// the linker's own fuzz target splits it) on its fast paths and on its
// general path alone, without and with --map: every run must print and write
// the same bytes both ways.
#include "linker.h"
#include "path_runs.h"

namespace {

constexpr size_t MAX_OBJECTS = 8;
const std::string SEPARATOR = "|OBJ|";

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
    std::vector<std::string> pieces;
    for (size_t at = 0;;) {
        size_t next = input.find(SEPARATOR, at);
        if (next == std::string::npos || pieces.size() + 1 == MAX_OBJECTS) {
            pieces.push_back(input.substr(at));
            break;
        }
        pieces.push_back(input.substr(at, next - at));
        at = next + SEPARATOR.size();
    }
    for (bool map : {false, true}) {
        FolderRun fast = link(pieces, false, map);
        FolderRun general = link(pieces, true, map);
        check_paths_agree("vantor", fast, general);
    }
    clear_scratch();
    return 0;
}
