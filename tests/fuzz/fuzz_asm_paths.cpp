// The assembler's fast paths against its general path: each source is
// assembled twice in this process, as it is and with assembler.general_only
// set, and any difference in exit status, console text, stderr, object
// bytes or listing is a finding.
#include <string>

#include "asm_state.h"
#include "fuzz_run.h"
#include "page_store.h"

namespace {

struct PathRun {
    ToolResult result;
    std::string object, listing;
    bool object_written, listing_written;
};

PathRun assemble(const std::string& source, bool general_only) {
    clear_scratch();
    const std::string src = scratch_path("SRC.ASM"), obj = scratch_path("OUT.OBJ"), lst = scratch_path("OUT.LST");
    write_file(src, source);
    ems_reset();
    asm_reset();
    assembler.general_only = general_only;
    PathRun run;
    run.result = run_tool(assembler_main, {"mixor", "--listing", lst, src, obj});
    run.object_written = read_file(obj, &run.object);
    run.listing_written = read_file(lst, &run.listing);
    return run;
}

// The first byte at which two texts differ (the shorter one's length when
// one is the other's start).
size_t first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    return i;
}

void check_same(const char* what, const std::string& fast, const std::string& general) {
    if (fast == general) return;
    size_t at = first_difference(fast, general);
    check_failed("mixor: %s differs between the fast paths and the general path at byte %zu "
                 "(%zu bytes against %zu):\n--- fast from there:\n%.200s\n--- general from there:\n%.200s",
                 what, at, fast.size(), general.size(), fast.c_str() + at, general.c_str() + at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    PathRun fast = assemble(source, false);
    PathRun general = assemble(source, true);
    assembler.general_only = false;
    if (fast.result.status != general.result.status)
        check_failed("mixor: exit status %d on the fast paths, %d on the general path", fast.result.status,
                     general.result.status);
    check_same("stdout", fast.result.out, general.result.out);
    check_same("stderr", fast.result.err, general.result.err);
    if (fast.object_written != general.object_written)
        check_failed("mixor: the object is written on %s path only", fast.object_written ? "the fast" : "the general");
    check_same("the object", fast.object, general.object);
    if (fast.listing_written != general.listing_written)
        check_failed("mixor: the listing is written on %s path only", fast.listing_written ? "the fast" : "the general");
    check_same("the listing", fast.listing, general.listing);
    clear_scratch();
    return 0;
}
