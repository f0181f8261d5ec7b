// The linker on up to eight objects, as `vantor o1.obj o2.obj ...`: the input
// is split at every "|OBJ|" into the objects' bytes.
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "fuzz_run.h"
#include "linker.h"

namespace {

// The boot image vantor puts in front: START.V64 beside this program.
const std::string& boot_image() {
    static std::string boot;
    if (!boot.empty()) return boot;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    path = path.substr(0, path.rfind('/') + 1) + "START.V64";
    if (!read_file(path, &boot) || boot.size() < 4096) check_failed("no boot image at %s", path.c_str());
    return boot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& boot = boot_image();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces = split_link_input(input);

    clear_scratch();
    std::vector<std::string> args = {"vantor"};
    std::vector<std::string> names;
    for (size_t k = 0; k < pieces.size(); k++) {
        std::string name = "o" + std::to_string(k + 1) + ".obj";
        write_file(scratch_path(name.c_str()), pieces[k]);
        args.push_back(scratch_path(name.c_str()));
        names.push_back(name);
    }
    ems_reset();
    link_reset();
    ToolResult run = run_tool(vantor_main, args);
    check_pages_freed("vantor", ems_live_allocations());

    // The image is named after the MAIN object: o3.obj gives O3.V64.
    std::vector<std::string> expected = names;
    std::string image;
    bool written = false;
    for (size_t k = 0; k < pieces.size() && !written; k++) {
        if (pieces[k].empty() || pieces[k][0] != 'M') continue;
        std::string name = "O" + std::to_string(k + 1) + ".V64";
        written = read_file(scratch_path(name.c_str()), &image);
        if (written) expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    check_folder("vantor", scratch_names(), expected);
    check_link_outcome(run, written ? &image : nullptr, boot);
    clear_scratch();
    return 0;
}
