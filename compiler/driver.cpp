// The compiler's entry point: command line, stores, source loading, the
// order of the phases and the summary lines.
#include <cstdio>

#include "diagnostics.h"
#include "karvel.h"
#include "runtime.h"

void alloc_stores() {
    source_handle = ems_alloc(SOURCE_PAGES);
    code_handle = ems_alloc(CODE_PAGES);
    table_handle = ems_alloc(TABLE_PAGES);
    source_window = ems_window0;
    code_window = ems_window1;
    table_window = ems_window2;
    keyword_count = 0;
    for (uint16_t& n : table_count) n = 0;
    pending_bytes = 0;
    code_fast_room = 0;
    source_shown_length = 0;
}

void free_stores() {
    ems_free(source_handle);
    ems_free(code_handle);
    ems_free(table_handle);
}

// Reads the file's bytes as they are into the source store, each page
// straight into the memory the store keeps it in (no window shows it), where
// the scanner reads them; the scanner reads a lone LF as CR LF (next_char).
bool load_source(const char* path) {
    source_size = 0;
    source_shown_length = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::printf("Error Can't open file (%s)\n", path);
        report_file_problem(path, "can't open file");
        return false;
    }
    // A page at a time; a source that fills the whole store is too big.
    bool full = false;
    for (uint16_t page = 0; page < SOURCE_PAGES; page++) {
        size_t n = std::fread(ems_page_bytes(source_handle, page), 1, EMS_PAGE_SIZE, f);
        source_size += static_cast<uint32_t>(n);
        if (n < EMS_PAGE_SIZE) break;
    }
    full = source_size == SOURCE_CAPACITY;
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (full) {
        std::printf("FILE TOO BIG");
        report_file_problem(path, "file too big (1048576 bytes or more)");
        return false;
    }
    if (failed) {
        std::printf("Error Can't read file (%s)\n", path);
        report_file_problem(path, "can't read file");
        return false;
    }
    return true;
}

namespace {

const char* const HELP =
    "Usage: karvel [--listing FILE] SRC.C DEST.OBJ\n"
    "Compiles one source file of the C-like language into an object file.\n"
    "\n"
    "  SRC.C      the source file (lines may end with CR LF or LF)\n"
    "  DEST.OBJ   the object file, written only when the source has no error\n"
    "  --listing FILE  also write FILE: each source line with its code position\n"
    "             and words (written with the object)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Progress, warnings and errors are printed on stdout; every warning and\n"
    "error is also written to stderr as FILE:LINE: error: TEXT (or warning:).\n"
    "\n"
    "Exit status: 0 when the object file was written; 1 for a wrong number of\n"
    "arguments, a source that cannot be read or is too big, an error in the\n"
    "source, or an object file that cannot be written.\n";

}  // namespace

int karvel_main(int argc, char** argv) {
    karvel_reset();
    if (standard_option(argc, argv, "karvel", HELP)) return 0;
    const char* listing_name;
    listing_enabled = take_option(argc, argv, "--listing", &listing_name);
    support_startup();
    std::printf("KARVEL Ver 1.00\n");
    if (argc != 3) {
        std::printf("\nUsage: %s [src.C] [dest.OBJ]\n", argc > 0 ? argv[0] : "karvel");
        support_shutdown();
        return 1;
    }
    alloc_stores();
    source_name = argv[1];
    int status = 1;
    if (load_source(argv[1])) {
        error_count = 0;
        line_count = 0;
        warning_count = 0;
        set_source_pos(0);
        size_name_indexes(source_size);
        code_pos = 0;
        object_kind = 'S';
        std::printf("Processing Code:");
        compile_pass();
        pad_to_word();
        resolve_gotos();
        std::printf("\nProcessed %d Labels & %d gotos\n", label_count, goto_count);
        std::printf("Compiled:\n");
        std::printf("\t%u line(s)\n", static_cast<unsigned>(line_count));
        std::printf("\t%u warning(s)\n", static_cast<unsigned>(warning_count));
        std::printf("\t%u error(s)\n", static_cast<unsigned>(error_count));
        if (error_count == 0) {
            std::printf("Writing %s:", argv[2]);
            int written = write_object(argv[2]);
            if (written == 0) {
                std::printf("\n\t%lu bytes (%lX)\n", static_cast<unsigned long>(code_size),
                            static_cast<unsigned long>(code_size));
                status = 0;
                if (listing_enabled && !write_listing(listing_name, argv[2])) status = 1;
            } else {
                std::printf("Error Can't %s file (%s)\n", written == 1 ? "create" : "write", argv[2]);
                report_file_problem(argv[2], written == 1 ? "can't create file" : "can't write file");
            }
        }
    }
    free_stores();
    support_shutdown();
    std::fflush(stdout);
    return status;
}
