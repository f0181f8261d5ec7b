// The compiler's entry point: command line, stores, source loading, the
// order of the phases and the summary lines.
#include <cstdio>

#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "diagnostics.h"
#include "karvel.h"
#include "line_table.h"
#include "output_file.h"
#include "runtime.h"

void alloc_stores() {
    compiler.source_handle = ems_alloc(SOURCE_PAGES);
    compiler.code_handle = ems_alloc(CODE_PAGES);
    compiler.table_handle = ems_alloc(TABLE_PAGES);
    compiler.source_window = ems_window0;
    compiler.code_window = ems_window1;
    compiler.table_window = ems_window2;
    compiler.keyword_count = 0;
    for (uint16_t& n : compiler.table_count) n = 0;
    compiler.pending_bytes = 0;
    compiler.code_fast_room = 0;
    compiler.source_page_length = 0;
}

void free_stores() {
    ems_free(compiler.source_handle);
    ems_free(compiler.code_handle);
    ems_free(compiler.table_handle);
}

// Reads the file's bytes as they are into the source store, each page
// straight into the memory the store keeps it in (no window shows it), where
// the scanner reads them; the scanner reads a lone LF as CR LF (next_char).
bool load_source(const char* path) {
    compiler.source_size = 0;
    compiler.source_page_length = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::printf("Error Can't open file (%s)\n", path);
        report_file_problem(path, "can't open file");
        return false;
    }
    // A page at a time; a source that fills the whole store is too big.
    bool full = false;
    for (uint16_t page = 0; page < SOURCE_PAGES; page++) {
        size_t n = std::fread(ems_page_bytes(compiler.source_handle, page), 1, EMS_PAGE_SIZE, f);
        compiler.source_size += static_cast<uint32_t>(n);
        if (n < EMS_PAGE_SIZE) break;
    }
    full = compiler.source_size == SOURCE_CAPACITY;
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

const OptionSpec OPTIONS[] = {{"-g", nullptr, nullptr}, {"--listing", nullptr, "FILE"}, {"-q", "--quiet", nullptr}};
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];
const char* const OPERANDS = "SRC.C DEST.OBJ";

const char* const HELP =
    "Usage: karvel [-g] [--listing FILE] [-q] SRC.C DEST.OBJ\n"
    "Compiles one source file of the C-like language into an object file.\n"
    "\n"
    "  SRC.C      the source file (lines may end with CR LF or LF)\n"
    "  DEST.OBJ   the object file, written only when the source has no error\n"
    "  --listing FILE  also write FILE: each source line with its code position\n"
    "             and words (written with the object)\n"
    "  -g         also write DEST.OBJ.lines, the line table vantor --elf reads\n"
    "             for gdb (the object is the same with or without it)\n"
    "  -q, --quiet  print only problems: no banner, progress or summary\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Progress, warnings and errors are printed on stdout; every warning and\n"
    "error is also written to stderr as FILE:LINE: error: TEXT (or warning:).\n"
    "\n"
    "Exit status: 0 when the object file was written; 1 for a wrong number of\n"
    "arguments, an unknown option, a source that is an object file (or an object\n"
    "file name that is a source), a source that cannot be read or is too big, an\n"
    "error in the source, or an object file that cannot be written.\n";

}  // namespace

int karvel_main(int argc, char** argv) {
    // The general path alone, when the caller or the environment asks for it.
    bool general_only = compiler.general_only || general_only_requested();
    karvel_reset();
    compiler.general_only = general_only;
    if (standard_option(argc, argv, "karvel", HELP)) return 0;
    if (report_unknown_option(argc, argv, "karvel", OPTIONS, OPTION_COUNT, OPERANDS)) return 1;
    bool quiet = take_flag(argc, argv, "-q", "--quiet", OPTIONS, OPTION_COUNT);
    bool line_tables = take_line_table_flag(argc, argv);
    const char* listing_name;
    bool listing = take_option(argc, argv, "--listing", &listing_name);
    // The line table is made from the listing's marks.
    compiler.listing_enabled = listing || line_tables;
    if (argc == 3 && report_swapped_files(argv[1], argv[2], usage_line("karvel", OPTIONS, OPTION_COUNT, OPERANDS)))
        return 1;
    if (quiet) console_quiet_begin();
    support_startup();
    std::printf("KARVEL Ver 1.00\n");
    if (argc != 3) {
        std::printf("\nUsage: %s [src.C] [dest.OBJ]\n", argc > 0 ? argv[0] : "karvel");
        if (quiet) print_problem_text(usage_line("karvel", OPTIONS, OPTION_COUNT, OPERANDS));
        support_shutdown();
        console_quiet_end();
        return 1;
    }
    if (!listing) listing_name = nullptr;
    std::string lines_path = line_tables ? line_table_path(argv[2]) : std::string();
    const char* lines_name = line_tables ? lines_path.c_str() : nullptr;
    // An output would take the place of the source or of the other output:
    // one error line, and nothing is read or written.
    if (output_refused(argv[2], "object file", {argv[1]}) ||
        output_refused(listing_name, "listing", {argv[1], argv[2]}) ||
        output_refused(lines_name, "line table", {argv[1], argv[2], listing_name})) {
        support_shutdown();
        problem_flush();
        return 1;
    }
    alloc_stores();
    compiler.source_name = argv[1];
    int status = 1;
    if (load_source(argv[1])) {
        compiler.error_count = 0;
        compiler.line_count = 0;
        compiler.warning_count = 0;
        set_source_pos(0);
        size_name_indexes(compiler.source_size);
        compiler.code_pos = 0;
        compiler.object_kind = 'S';
        std::printf("Processing Code:");
        compile_pass();
        check_pending_calls();
        pad_to_word();
        resolve_gotos();
        std::printf("\nProcessed %d Labels & %d gotos\n", compiler.table_count[TABLE_LABELS], compiler.table_count[TABLE_GOTOS]);
        std::printf("Compiled:\n");
        std::printf("\t%u line(s)\n", static_cast<unsigned>(compiler.line_count));
        std::printf("\t%u warning(s)\n", static_cast<unsigned>(compiler.warning_count));
        std::printf("\t%u error(s)\n", static_cast<unsigned>(compiler.error_count));
        // The listing is written first; the object puts it in place with
        // itself, so a failing listing leaves both files as they were.
        if (compiler.error_count == 0) {
            compiler.code_size = compiler.code_pos;  // what the listing shows of the code
            if ((listing_name && !write_listing(listing_name, argv[2])) || (lines_name && !write_lines(lines_name))) {
                output_abandon();
            } else {
                std::printf("Writing %s:", argv[2]);
                int written = write_object(argv[2]);
                if (written == 0) {
                    std::printf("\n\t%lu bytes (%lX)\n", static_cast<unsigned long>(compiler.code_size),
                                static_cast<unsigned long>(compiler.code_size));
                    status = 0;
                } else {
                    std::printf("Error Can't %s file (%s)\n", written == 1 ? "create" : "write", argv[2]);
                    report_file_problem(argv[2], written == 1 ? "can't create file" : "can't write file");
                }
            }
        }
    }
    free_stores();
    support_shutdown();
    std::fflush(stdout);
    problem_flush();
    console_quiet_end();
    return status;
}
