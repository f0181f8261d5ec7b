// n64dump's command line: [--asm] FILE.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "closest_name.h"
#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "diagnostics.h"
#include "dump.h"

namespace {

const OptionSpec OPTIONS[] = {{"--asm", nullptr, nullptr}};
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

const char* const HELP =
    "Usage: n64dump [--asm] FILE\n"
    "Prints an object file's kind, tables and code, or a cartridge image's\n"
    "header and code (V64, Z64 or N64 byte order), disassembled in mixor's\n"
    "syntax.\n"
    "\n"
    "  FILE       an object file (from mixor or karvel) or a cartridge image\n"
    "  --asm      print only source that mixor assembles back into the same\n"
    "             code words\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The report goes to stdout; a problem with the file is one line on stderr,\n"
    "FILE: error: TEXT.\n"
    "\n"
    "Exit status: 0 when the file was printed; 1 for a wrong number of\n"
    "arguments, an unknown option, or a file that cannot be read or is neither\n"
    "an object file nor a cartridge image.\n";

}  // namespace

int n64dump_main(int argc, char** argv) {
    if (standard_option(argc, argv, "n64dump", HELP)) return 0;
    if (report_unknown_option(argc, argv, "n64dump", OPTIONS, OPTION_COUNT, "FILE")) return 1;
    bool for_asm = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--asm") == 0) {
        for_asm = true;
        first = 2;
    }
    if (argc - first != 1 || std::strncmp(argv[first], "--", 2) == 0) {
        std::fputs("Usage: n64dump [--asm] FILE\n", stderr);
        return 1;
    }
    const char* path = argv[first];
    DumpInput in;
    if (!read_input(path, &in)) return 1;
    decoder_init();
    if (for_asm)
        print_asm(path, in);
    else if (in.kind == INPUT_OBJECT)
        print_object(path, in);
    else
        print_image(path, in);
    // A dump that did not reach stdout whole (a full disk, a closed stdout)
    // is a failure, not a dump.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        diag(path, 0, DIAG_ERROR, "cannot write the dump to stdout: %s", std::strerror(errno));
        std::clearerr(stdout);
        return 1;
    }
    return 0;
}
