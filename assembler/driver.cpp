// MIXOR's entry point: command line, stores, the order of the passes and the
// progress lines.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "source_reader.h"
#include "line_table.h"
#include "diagnostics.h"
#include "general_only.h"
#include "output_file.h"
#include "runtime.h"

void alloc_stores() {
    assembler.source_handle = ems_alloc(SOURCE_PAGES);
    assembler.code_handle = ems_alloc(CODE_PAGES);
    assembler.table_handle = ems_alloc(TABLE_PAGES);
    for (uint32_t& c : assembler.counts) c = 0;
    for (int t = 0; t < T_COUNT; t++)
        record_table_init(assembler.tables[t], assembler.table_handle, TABLE_WINDOW, TABLES[t].first_page, TABLES[t].record_size,
                          TABLES[t].per_page, TABLES[t].capacity);
}

void free_stores() {
    for (RecordTable& t : assembler.tables) t.handle = 0;
    ems_free(assembler.source_handle);
    ems_free(assembler.code_handle);
    ems_free(assembler.table_handle);
}

int load_source(const char* path) {
    assembler.source_size = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 2;
    for (uint16_t page = 0; page < SOURCE_PAGES; page++) {
        // Straight into the page's memory: no window shows the page only to
        // copy it back into the store when the window moves on.
        size_t n = std::fread(ems_page_bytes(assembler.source_handle, page), 1, EMS_PAGE_SIZE, f);
        assembler.source_size += static_cast<uint32_t>(n);
        if (n < EMS_PAGE_SIZE) {
            bool failed = std::ferror(f) != 0;
            std::fclose(f);
            return failed ? 3 : 0;
        }
    }
    std::fclose(f);
    return 1;
}

namespace {

int finish(int status) {
    std::fflush(stdout);
    problem_flush();
    console_quiet_end();
    return status;
}

// An output would take the place of the source, of a file it reads, or of
// another output: one error line, and nothing is written.
bool outputs_refused(const char* source_name, const char* object_name, const char* listing_name,
                     const char* deps_name, const char* lines_name, const std::vector<std::string>& included) {
    if (output_refused(object_name, "object file", {source_name}) ||
        output_refused(listing_name, "listing", {source_name, object_name}) ||
        output_refused(deps_name, "dependency file", {source_name, object_name, listing_name}) ||
        output_refused(lines_name, "line table", {source_name, object_name, listing_name, deps_name}))
        return true;
    for (const std::string& input : included) {
        const char* name = input.c_str();
        if (output_refused(object_name, "object file", {name}) || output_refused(listing_name, "listing", {name}) ||
            output_refused(deps_name, "dependency file", {name}) || output_refused(lines_name, "line table", {name}))
            return true;
    }
    return false;
}

const OptionSpec OPTIONS[] = {
    {"-g", nullptr, nullptr}, {"--listing", nullptr, "FILE"}, {"--deps", nullptr, "FILE"},
    {"--deps-target", nullptr, "NAME"}, {"-q", "--quiet", nullptr}};
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];
const char* const OPERANDS = "SRC.ASM DEST.OBJ";

const char* const HELP =
    "Usage: mixor [-g] [--listing FILE] [--deps FILE] [--deps-target NAME] [-q] SRC.ASM DEST.OBJ\n"
    "Assembles one R4300 assembly source file into an object file.\n"
    "\n"
    "  SRC.ASM         the source file (lines may end with CR LF or LF)\n"
    "  DEST.OBJ        the object file, written only when the source has no error\n"
    "  --listing FILE  also write FILE: each source line with its code position\n"
    "                  and words (written with the object)\n"
    "  -g              also write DEST.OBJ.lines, the line table vantor --elf\n"
    "                  reads for gdb (the object is the same with or without it)\n"
    "  --deps FILE     also write FILE: a make rule naming DEST.OBJ, the source and\n"
    "                  every file read with .FILE (written with the object only)\n"
    "  --deps-target NAME  the rule's target as NAME rather than DEST.OBJ, spelled\n"
    "                  as the build tool that reads it names the object\n"
    "  -q, --quiet     print only problems: no banner, progress or summary\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Progress, warnings and errors are printed on stdout; every warning and\n"
    "error is also written to stderr as FILE:LINE: error: TEXT (or warning:).\n"
    "Warnings change neither the object file nor the exit status.\n"
    "\n"
    "Exit status: 0 when the object file was written; 1 for a wrong number of\n"
    "arguments, an unknown option, a source that is an object file (or an object\n"
    "file name that is a source), a source that cannot be read or is too big, an\n"
    "error in the source, or an object file that cannot be written.\n";

}  // namespace

int assembler_main(int argc, char** argv) {
    // The general path alone, for tests that hold the fast paths to it: set
    // in-process before the call, or through the environment.
    bool general_only = assembler.general_only || general_only_requested();
    asm_reset();
    assembler.general_only = general_only;
    if (standard_option(argc, argv, "mixor", HELP)) return 0;
    if (report_unknown_option(argc, argv, "mixor", OPTIONS, OPTION_COUNT, OPERANDS)) return 1;
    bool quiet = take_flag(argc, argv, "-q", "--quiet", OPTIONS, OPTION_COUNT);
    bool line_tables = take_line_table_flag(argc, argv);
    const char* listing_name;
    bool listing = take_option(argc, argv, "--listing", &listing_name);
    // The line table is made from the listing's marks.
    indexes.listing = listing || line_tables;
    const char* deps_name;
    take_option(argc, argv, "--deps", &deps_name);
    const char* deps_target;
    take_option(argc, argv, "--deps-target", &deps_target);
    if (argc == 3 && report_swapped_files(argv[1], argv[2], usage_line("mixor", OPTIONS, OPTION_COUNT, OPERANDS)))
        return 1;
    if (quiet) console_quiet_begin();
    support_startup();
    con_printf("MIXOR Ver 1.00\n");
    if (argc != 3) {
        con_printf("\nUsage: %s [src.ASM] [dest.OBJ]\n", argc > 0 ? argv[0] : "mixor");
        if (quiet) print_problem_text(usage_line("mixor", OPTIONS, OPTION_COUNT, OPERANDS));
        support_shutdown();
        return finish(1);
    }
    const char* source_name = argv[1];
    const char* object_name = argv[2];
    assembler.source_name = source_name;
    if (!listing) listing_name = nullptr;
    std::string lines_path = line_tables ? line_table_path(object_name) : std::string();
    const char* lines_name = line_tables ? lines_path.c_str() : nullptr;
    if (outputs_refused(source_name, object_name, listing_name, deps_name, lines_name, {})) {
        support_shutdown();
        return finish(1);
    }

    alloc_stores();
    assembler.instruction_count = 0;
    build_instruction_table();
    con_printf("~~(%d Instructions)~~\n", assembler.instruction_count);

    con_printf("Loading %s:", source_name);
    int loaded = load_source(source_name);
    if (loaded != 0) {
        if (loaded == 1) {
            con_printf("FILE TOO BIG");
            file_problem(source_name, "file too big (1048576 bytes or more)");
        } else {
            con_printf("Error Can't %s file (%s)\n", loaded == 2 ? "open" : "read", source_name);
            file_problem(source_name, loaded == 2 ? "can't open file" : "can't read file");
        }
        free_stores();
        support_shutdown();
        return finish(1);
    }
    con_printf("Done\n");
    con_printf("Processing EQUS:");
    // A definition or label takes a few bytes of source at least: the name
    // indexes are sized from the source once, instead of growing step by
    // step through a large one.
    name_index_init(indexes.equates, std::min<uint32_t>(assembler.source_size / 8, TABLES[T_EQUATES].capacity));
    name_index_init(indexes.labels, std::min<uint32_t>(assembler.source_size / 8, TABLES[T_LABELS].capacity));

    assembler.defs_end = 0;
    assembler.object_kind = 'S';
    assembler.code_pos = 0;
    assembler.pending_bytes = 0;
    definitions_pass();
    con_printf("Processed %u Equates\n", assembler.counts[T_EQUATES]);

    con_printf("Processing Code:");
    set_source_pos(assembler.defs_end);
    code_pass();
    check_move_names();
    pad_to_word();
    resolve_gotos();

    con_printf("\nProcessed %u Labels & %u gotos\n", assembler.counts[T_LABELS], assembler.counts[T_GOTOS]);
    con_printf("Compiled:\n");
    con_printf("\t%u line(s)\n", assembler.line_count);
    con_printf("\t%u warning(s)\n", assembler.warning_count);
    con_printf("\t%u error(s)\n", assembler.error_count);

    int status = assembler.error_count == 0 ? 0 : 1;
    // The listing and the rule are written first; the object puts them in
    // place with itself, so a failing one leaves every file as it was (a
    // rule without its object would let the build tool take a stale object
    // for current).
    if (assembler.error_count == 0 &&
        outputs_refused(source_name, object_name, listing_name, deps_name, lines_name, indexes.included_files)) {
        status = 1;
    } else if (assembler.error_count == 0) {
        assembler.code_size = assembler.code_pos;  // what the listing shows of the code
        bool sides = (!listing_name || write_listing(listing_name, source_name, object_name)) &&
                     (!lines_name || write_lines(lines_name, source_name));
        if (sides && deps_name &&
            !write_dependency_file(deps_name, deps_target ? deps_target : object_name, source_name)) {
            diag(deps_name, 0, DIAG_ERROR, "can't write the dependency file; nothing written");
            sides = false;
        }
        if (!sides) {
            output_abandon();
            status = 1;
        } else {
            con_printf("Writing %s:", object_name);
            int written = write_object(object_name);
            if (written == 0) {
                con_printf("\n\t%u bytes (%X)\n", assembler.code_size, assembler.code_size);
                con_printf("Done.");
            } else {
                con_printf("Error Can't %s file (%s)\n", written == 1 ? "create" : "write", object_name);
                file_problem(object_name, written == 1 ? "can't create file" : "can't write file");
                status = 1;
            }
        }
    }

    free_stores();
    support_shutdown();
    return finish(status);
}
