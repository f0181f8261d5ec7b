// n64dump on one file, as `n64dump FILE` and `n64dump --asm FILE`. An object
// the object reader reads whole is dumped, and its --asm source assembles
// with mixor into the object's own code words.
#include <algorithm>

#include "asm_state.h"
#include "dump.h"
#include "fuzz_run.h"
#include "objfmt.h"
#include "page_store.h"

namespace {

// A dump's run: status 0 with a report and nothing on stderr, or status 1
// with nothing on stdout and one error line naming the file.
ToolResult dump(const char* mode, const std::string& path) {
    std::vector<std::string> args = {"n64dump"};
    if (mode) args.push_back(mode);
    args.push_back(path);
    ems_reset();
    ToolResult r = run_tool(n64dump_main, args);
    check_pages_freed("n64dump", ems_live_allocations());
    if (r.status != 0 && r.status != 1) check_failed("n64dump: exit status %d, not 0 or 1", r.status);
    if (r.status == 0 && !r.err.empty()) check_failed("n64dump: exit status 0 with stderr text: %s", r.err.c_str());
    if (r.status == 1) {
        // The captured stderr holds the one line, whether this process's
        // own stdout and stderr are one file or two.
        const std::string& line = r.err;
        if (!r.out.empty()) check_failed("n64dump: exit status 1 with a report on stdout");
        if (line.rfind(path + ": error: ", 0) != 0 || std::count(line.begin(), line.end(), '\n') != 1 ||
            line.back() != '\n')
            check_failed("n64dump: exit status 1 without one error line naming the file: %s", line.c_str());
    }
    check_folder("n64dump", scratch_names(), {"IN.BIN"});
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    clear_scratch();
    const std::string path = scratch_path("IN.BIN");
    write_file(path, bytes);
    ToolResult report = dump(nullptr, path);
    ToolResult source = dump("--asm", path);
    if (report.status != source.status)
        check_failed("n64dump: exit status %d for the report, %d with --asm", report.status, source.status);

    ObjectFile object;
    std::string why;
    bool whole = read_object_bytes(bytes, &object, &why) &&
                 (object.kind == OBJ_KIND_MAIN || object.kind == OBJ_KIND_SUB);
    if (whole && source.status != 0) check_failed("n64dump: refuses an object the object reader reads whole");
    if (whole) {
        const std::string asm_path = scratch_path("DUMP.ASM");
        const std::string obj_path = scratch_path("DUMP.OBJ");
        write_file(asm_path, source.out);
        ems_reset();
        ToolResult assembled = run_tool(assembler_main, {"mixor", asm_path, obj_path});
        std::string again;
        ObjectFile back;
        if (assembled.status != 0 || !read_file(obj_path, &again) || !read_object_bytes(again, &back, &why))
            check_failed("n64dump: mixor does not assemble the --asm source:\n%s\n%s", assembled.out.c_str(),
                         source.out.c_str());
        std::vector<uint8_t> code = object.code;
        code.resize((code.size() + 3) & ~size_t{3}, 0);  // mixor fills the last word with zero bytes
        if (back.code != code)
            check_failed("n64dump: the --asm source assembles into other code words (%zu bytes, not %zu)",
                         back.code.size(), code.size());
    }
    clear_scratch();
    return 0;
}
