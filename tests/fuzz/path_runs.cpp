/*
 * Runs a tool and records what it left behind, then compares such records from the fast and the
 * general path byte by byte. check_translator_paths gets two records per source variant from its
 * callback and hands them to check_paths_agree, which stops the process through check_failed at
 * the first difference.
 */
#include "path_runs.h"

#include "page_store.h"

FolderRun run_in_scratch(const char* tool, int (*entry)(int, char**), const std::vector<std::string>& args) {
    FolderRun run;
    // Reset before the run so that the live count read after it belongs to this run alone.
    ems_reset();
    run.result = run_tool(entry, args);
    check_pages_freed(tool, ems_live_allocations());
    // Inputs still in the folder are recorded too, so a path that altered its source would differ
    // from one that did not.
    for (const std::string& name : scratch_names()) {
        std::string bytes;
        read_file(scratch_path(name.c_str()), &bytes);
        run.files.emplace_back(name, bytes);
    }
    return run;
}

namespace {

// The offset of the first byte where a and b differ (the shorter one's
// length when one is the other's start).
size_t first_difference(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) n++;
    return n;
}

void check_same_text(const char* tool, const char* what, const std::string& fast, const std::string& general) {
    if (fast == general) return;
    // Both excerpts start 80 bytes before the difference, or at 0 when it is nearer the start: a
    // difference at 200 is shown from 120. The start stays inside both strings because at is at
    // most the shorter length.
    size_t at = first_difference(fast, general);
    check_failed("%s: %s differs between the fast and the general path at byte %zu (%zu and %zu bytes)\n"
                 "---- fast path:\n%.400s\n---- general path:\n%.400s",
                 tool, what, at, fast.size(), general.size(), fast.c_str() + (at > 80 ? at - 80 : 0),
                 general.c_str() + (at > 80 ? at - 80 : 0));
}

}  // namespace

void check_paths_agree(const char* tool, const FolderRun& fast, const FolderRun& general) {
    if (fast.result.status != general.result.status)
        check_failed("%s: exit status %d on the fast path, %d on the general path", tool, fast.result.status,
                     general.result.status);
    check_same_text(tool, "stdout", fast.result.out, general.result.out);
    check_same_text(tool, "stderr", fast.result.err, general.result.err);
    std::string fast_names, general_names;
    for (const auto& f : fast.files) fast_names += " " + f.first;
    for (const auto& f : general.files) general_names += " " + f.first;
    if (fast_names != general_names)
        check_failed("%s: the folder holds [%s ] after the fast path, [%s ] after the general path", tool,
                     fast_names.c_str(), general_names.c_str());
    // Equal name lists mean equal counts, so k is valid for both.
    for (size_t k = 0; k < fast.files.size(); k++) {
        const std::string& a = fast.files[k].second;
        const std::string& b = general.files[k].second;
        if (a != b)
            check_failed("%s: %s differs between the fast and the general path at byte %zu (%zu and %zu bytes)",
                         tool, fast.files[k].first.c_str(), first_difference(a, b), a.size(), b.size());
    }
}

void check_translator_paths(const char* tool, TranslateRun translate, const uint8_t* data, size_t size) {
    auto check_source = [&](const std::string& source, bool listing) {
        FolderRun fast = translate(source, false, listing);
        FolderRun general = translate(source, true, listing);
        check_paths_agree(tool, fast, general);
    };
    const std::string source(reinterpret_cast<const char*>(data), size);
    // with_crlf_line_ends needs text with no CR before an LF, hence the detour through lf. A
    // variant equal to the source is not run again; "a\r\nb\n" differs from both, which makes
    // eight runs with the listing pair.
    const std::string lf = with_lf_line_ends(source);
    const std::string crlf = with_crlf_line_ends(lf);
    check_source(source, false);
    if (lf != source) check_source(lf, false);
    if (crlf != source) check_source(crlf, false);
    check_source(source, true);
    clear_scratch();
}
