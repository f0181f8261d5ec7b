// The linker's entry: command line, kind check, the link in its fixed order,
// progress lines and the summary.
#include <sys/stat.h>
#include <unistd.h>


#include <climits>
#include <cstdarg>
#include <cstdio>

#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "diagnostics.h"
#include "linker.h"
#include "objfmt.h"
#include "output_file.h"
#include "runtime.h"

namespace {

constexpr uint32_t LINKER_TICK_RATE = 480;

// Opens the file and reads its first byte into *c (EOF at its end), *failed
// when the read fails; false when it cannot be opened. A regular file stays
// open for loading, unless too many are kept already; anything else (a pipe,
// a device) is read as a stream and closed, and loading opens it again.
bool read_kind_byte(const char* path, int* c, bool* failed) {
    int fd = open_object(path);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        uint8_t byte;
        ssize_t n = pread(fd, &byte, 1, 0);
        *failed = n < 0;
        *c = n == 1 ? byte : EOF;
        if (!*failed && linker.kept_objects.size() < KEPT_OBJECTS_MAX)
            linker.kept_objects.push_back(KeptObject{path, fd});
        else
            close(fd);
        return true;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return false;
    }
    *c = std::fgetc(f);
    *failed = std::ferror(f) != 0;
    std::fclose(f);
    return true;
}

// Reads the kind byte of every argument; returns the MAIN object's index,
// -1 when there is none, -2 when there are several and -3 (after printing
// the message) when a file is unreadable or of no known kind. The problem
// lines on stderr name the file concerned.
int check_kinds(int argc, char** argv) {
    int main_index = -1;
    int mains = 0;
    for (int i = 1; i < argc; i++) {
        int c;
        bool failed;
        if (!read_kind_byte(argv[i], &c, &failed)) {
            std::printf("\nError Can't open object file \"%s\"\n", argv[i]);
            link_problem(argv[i], "can't open object file");
            return -3;
        }
        if (failed) {
            std::printf("\nError Can't read object file \"%s\"\n", argv[i]);
            link_problem(argv[i], "can't read object file");
            return -3;
        }
        if (c == EOF) {
            std::printf("\nError Empty object file \"%s\"\n", argv[i]);
            link_problem(argv[i], "empty object file");
            return -3;
        }
        if (c == OBJ_KIND_MAIN) {
            // The first MAIN stays the one named; each further one is a problem.
            if (mains++ == 0)
                main_index = i;
            else
                link_problem(argv[i], "a second MAIN object file (%s is MAIN already); mark all others .SUB",
                             argv[main_index]);
        } else if (c != OBJ_KIND_SUB) {
            std::printf("\nError Invalid Object file \"%s\"", argv[i]);
            PlainKind kind = plain_kind(argv[i]);
            if (kind == PLAIN_SOURCE)
                link_problem(argv[i], "a source file, not an object file: compile it with karvel or assemble it "
                                      "with mixor, and link the object file");
            else if (kind == PLAIN_IMAGE)
                link_problem(argv[i], "a cartridge image, not an object file: link the object files it was made from");
            else
                link_problem(argv[i], "not an object file: its kind byte is 0x%02X, neither 'M' (MAIN) nor 'S' (SUB)", c);
            return -3;
        }
    }
    if (mains > 1) return -2;
    if (main_index < 0)
        link_problem(argv[1], "no MAIN object file among the %d given; mark the one that defines main with .MAIN",
                     argc - 1);
    return main_index;
}

// The image would take the place of one of the link's own inputs (an object
// named like an image, or START.V64 itself): refuse rather than lose it.
bool image_replaces_an_input(const std::string& name, int argc, char** argv) {
    // An image that does not exist yet replaces nothing; one that does is
    // looked up once, not again for every input.
    struct stat image;
    bool clash = false;
    if (stat(name.c_str(), &image) == 0) {
        auto same = [&image](const char* path) {
            struct stat other;
            return stat(path, &other) == 0 && other.st_dev == image.st_dev && other.st_ino == image.st_ino;
        };
        clash = same(linker.boot_image_path.c_str());
        for (int i = 1; i < argc && !clash; i++) clash = same(argv[i]);
    }
    if (clash) {
        std::printf("\nError Image file \"%s\" would replace an input file\n", name.c_str());
        link_problem(name.c_str(), "the image file would replace an input file of the link");
    }
    return clash;
}

void print_kind_hints() {
    std::printf("----Use the Instruction \".MAIN\" to define object file as MAIN\n");
    std::printf("----And the Instruction \".SUB\" to define object file as SUB\n");
}

// The map or the ELF file would take the place of an input of the link,
// of the image or (the ELF file) of the map: refused before any object is
// loaded.
bool side_output_clashes(const char* path, const char* what, const char* other, int argc, char** argv,
                         const std::string& image) {
    if (!path) return false;
    bool clash = same_file(path, image.c_str()) || same_file(path, linker.boot_image_path.c_str()) ||
                 (other && same_file(path, other));
    for (int i = 1; i < argc && !clash; i++) clash = same_file(path, argv[i]);
    if (clash) diag(path, 0, DIAG_ERROR, "the %s would replace an input or the image; nothing written", what);
    return clash;
}

// Loads every object, resolves, and writes the image (named by -o, else
// after the MAIN object) with its map and ELF file (each when asked for;
// all or none of them); false on any error.
bool run_link(int argc, char** argv, int main_index, const std::string& name, const char* map_path,
              const char* elf_path) {
    linker.image_pos = 0;
    write_start_stub();
    if (!load_object(argv[main_index])) return false;
    for (int i = 1; i < argc; i++)
        if (i != main_index && !load_object(argv[i])) return false;
    linker.image_size = linker.image_pos;
    linker.error_count = 0;

    std::printf("%d PROCS & %d CALLS\n", linker.proc_count, linker.call_count);
    std::printf("%d VARS & %d SEEKS\n", linker.var_count, linker.seek_count);
    std::printf("[Size:%lu]\n", static_cast<unsigned long>(linker.image_size));
    std::printf("Connecting PROCS & CALLS:");
    connect_calls();
    std::printf("Done\n");
    std::printf("Connecting VARS & SEEKS:");
    connect_seeks();
    std::printf("Done\n");
    std::printf("\n%lu error(s)\n", static_cast<unsigned long>(linker.error_count));
    if (linker.error_count != 0) return false;

    // The boot image is read before the image is named, so a missing one
    // is reported on a line of its own.
    uint8_t* boot = linker.boot_image;
    if (!load_boot_image(boot)) return false;
    if (image_replaces_an_input(name, argc, argv)) return false;
    // The side files are written first; the image puts them in place with
    // itself, so a failing one leaves every file as it was.
    bool sides = (!map_path || write_link_map(map_path)) && (!elf_path || write_elf_file(elf_path));
    if (!sides) {
        output_abandon();
        return false;
    }
    std::printf("Saving %s:", name.c_str());
    if (!write_rom_image(name.c_str(), boot)) return false;
    std::printf("Done");
    return true;
}

const OptionSpec OPTIONS[] = {
    {"--map", nullptr, "FILE"}, {"--elf", nullptr, "FILE"}, {"-o", nullptr, "IMAGE"}, {"-q", "--quiet", nullptr}};
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];
const char* const OPERANDS = "MAIN.OBJ SUB.OBJ ...";

const char* const HELP =
    "Usage: vantor [--map FILE] [--elf FILE] [-o IMAGE] [-q] MAIN.OBJ SUB.OBJ ...\n"
    "Links object files into a cartridge image in V64 byte order, named after\n"
    "the MAIN object (GAME.OBJ gives GAME.V64, beside it) unless -o names it,\n"
    "behind the boot image START.V64 from the linker's own directory.\n"
    "\n"
    "  --map FILE  also write a map of where every object, procedure and\n"
    "              variable landed\n"
    "  --elf FILE  also write an ELF file of the image for gdb and binutils:\n"
    "              code at its run addresses, symbols, and the line tables\n"
    "              of objects translated with -g\n"
    "  -o IMAGE    name the image IMAGE (as given; no extension is added)\n"
    "  -q, --quiet print only problems: no banner, progress or summary\n"
    "  MAIN.OBJ    the MAIN object file (in any position; exactly one is MAIN)\n"
    "  SUB.OBJ     any number of SUB object files, loaded in the order given\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Progress and errors are printed on stdout; every error is also written to\n"
    "stderr as OBJECT: error: TEXT, naming the file concerned.\n"
    "\n"
    "Exit status: 0 when the image was written; 1 without object files, for an\n"
    "unknown option, an object file that cannot be read or is faulty (a source\n"
    "or an image given as one), no MAIN object or several, a name that cannot\n"
    "be resolved, a missing boot image, or an image, map or ELF file that\n"
    "cannot be written.\n";

}  // namespace

void link_problem(const char* file, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    diag_text(file, 0, DIAG_ERROR, text);
}

void link_begin() {
    linker.image_handle = ems_alloc(IMAGE_PAGES);
    linker.table_handle = ems_alloc(TABLE_PAGES);
    linker.image_size = linker.image_pos = 0;
    linker.object_count = 0;
    linker.proc_count = linker.call_count = linker.var_count = linker.seek_count = 0;
    linker.object_tally.clear();
    for (uint16_t t = 0; t < 4; t++)
        record_table_init(linker.link_tables[t], linker.table_handle, TABLE_WINDOW, static_cast<uint16_t>(t * PAGES_PER_TABLE),
                          sizeof(SymbolSlot), SLOTS_PER_PAGE, TABLE_CAPACITY);
    link_index_init(linker.proc_index, TABLE_CAPACITY);
    link_index_init(linker.var_index, TABLE_CAPACITY);
    linker.map_objects.clear();
    linker.map_symbols.clear();
}

void link_end() {
    for (RecordTable& t : linker.link_tables) t.handle = 0;
    ems_free(linker.image_handle);
    ems_free(linker.table_handle);
}

std::string make_output_name(const std::string& arg) {
    size_t slash = arg.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = arg.substr(0, start);  // the directory stays as given
    bool dot = false;
    for (size_t i = start; i < arg.size() && !dot; i++) {
        char c = arg[i];
        name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        dot = c == '.';
    }
    if (!dot) name += '.';
    return name + "V64";
}

std::string find_boot_image_path(const char* argv0) {
    // A program found on PATH has no directory in argv[0]; the running
    // executable's own path has one.
    std::string self;
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) self.assign(buf, static_cast<size_t>(n));
    else if (argv0) self = argv0;
    size_t slash = self.rfind('/');
    if (slash == std::string::npos) return "START.V64";
    return self.substr(0, slash + 1) + "START.V64";
}

int vantor_main(int argc, char** argv) {
    if (standard_option(argc, argv, "vantor", HELP)) return 0;
    if (general_only_requested()) linker.general_only = true;
    if (report_unknown_option(argc, argv, "vantor", OPTIONS, OPTION_COUNT, OPERANDS)) return 1;
    bool quiet = take_flag(argc, argv, "-q", "--quiet", OPTIONS, OPTION_COUNT);
    const char* image_name;
    take_value(argc, argv, "-o", &image_name, OPTIONS, OPTION_COUNT);
    const char* map_path;
    const char* elf_path;
    take_option(argc, argv, "--map", &map_path);
    take_option(argc, argv, "--elf", &elf_path);
    if (quiet) console_quiet_begin();
    support_startup();
    set_timer_rate(LINKER_TICK_RATE);
    std::printf("VANTOR Ver 1.00\n");
    linker.boot_image_path = find_boot_image_path(argc > 0 ? argv[0] : nullptr);

    if (argc < 2) {
        std::printf("\nUsage: %s [file1.obj] [file2.obj]...\n", argc > 0 ? argv[0] : "vantor");
        if (quiet) print_problem_text(usage_line("vantor", OPTIONS, OPTION_COUNT, OPERANDS));
        support_shutdown();
        console_quiet_end();
        return 1;
    }
    int main_index = check_kinds(argc, argv);
    if (main_index < 0) {
        release_kept_objects();
        if (main_index == -1) std::printf("\nMust have a MAIN object file!!!!!\n");
        if (main_index == -2) std::printf("\nToo many MAIN object files!!!!!!\n");
        if (main_index != -3) print_kind_hints();
        support_shutdown();
        console_quiet_end();
        return 1;
    }

    std::string image = image_name ? image_name : make_output_name(argv[main_index]);
    if (side_output_clashes(map_path, "map", nullptr, argc, argv, image) ||
        side_output_clashes(elf_path, "ELF file", map_path, argc, argv, image)) {
        release_kept_objects();
        support_shutdown();
        problem_flush();
        console_quiet_end();
        return 1;
    }

    link_begin();
    linker.map_symbols_wanted = map_path != nullptr || elf_path != nullptr;
    bool ok = run_link(argc, argv, main_index, image, map_path, elf_path);
    link_end();
    release_kept_objects();
    support_shutdown();
    std::fflush(stdout);
    problem_flush();
    console_quiet_end();
    return ok ? 0 : 1;
}
