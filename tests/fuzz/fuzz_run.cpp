#include "fuzz_run.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "page_store.h"

namespace {

constexpr const char* FOLDER_PREFIX = "n64cart-fuzz-";

// Never destroyed: the exit handlers and the sanitizers' death callback,
// which may run after static destructors, still need the name.
std::string& folder = *new std::string;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void remove_folder(const std::string& dir) {
    for (const std::string& name : names_in(dir)) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

void remove_own_folder() {
    if (!folder.empty()) remove_folder(folder);
}

// A fuzzer process that crashed or timed out ends without its exit
// handlers; the next one removes what it left.
void remove_dead_folders(const std::string& base) {
    for (const std::string& name : names_in(base)) {
        if (name.rfind(FOLDER_PREFIX, 0) != 0) continue;
        long pid = std::strtol(name.c_str() + std::strlen(FOLDER_PREFIX), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0) remove_folder(base + "/" + name);
    }
}

}  // namespace

extern "C" void __sanitizer_set_death_callback(void (*callback)());

const std::string& scratch_folder() {
    if (!folder.empty()) return folder;
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    if (const char* tmp = std::getenv("N64CART_FUZZ_TMP")) base = tmp;
    remove_dead_folders(base);
    folder = base + "/" + FOLDER_PREFIX + std::to_string(getpid());
    remove_folder(folder);
    if (mkdir(folder.c_str(), 0700) != 0) {
        std::string dir = folder;
        folder.clear();
        check_failed("cannot make the scratch folder %s", dir.c_str());
    }
    std::atexit(remove_own_folder);
    __sanitizer_set_death_callback(remove_own_folder);
    check_failed_cleanup = remove_own_folder;
    return folder;
}

std::string scratch_path(const char* name) { return scratch_folder() + "/" + name; }

std::vector<std::string> scratch_names() { return names_in(scratch_folder()); }

void clear_scratch() {
    for (const std::string& name : scratch_names()) std::remove(scratch_path(name.c_str()).c_str());
}

void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) check_failed("cannot create %s", path.c_str());
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) check_failed("cannot write %s", path.c_str());
}

bool read_file(const std::string& path, std::string* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
    std::fclose(f);
    return true;
}

ToolResult run_tool(int (*entry)(int, char**), const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    FILE* saved_out = stdout;
    FILE* saved_err = stderr;
    char* out_data = nullptr;
    char* err_data = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_data, &out_size);
    FILE* err = open_memstream(&err_data, &err_size);
    if (!out || !err) check_failed("cannot open memory streams for the console");
    stdout = out;
    stderr = err;
    int status = entry(static_cast<int>(copy.size()), argv.data());
    std::fclose(out);
    std::fclose(err);
    stdout = saved_out;
    stderr = saved_err;

    ToolResult r;
    r.status = status & 0xFF;
    r.out.assign(out_data, out_size);
    r.err.assign(err_data, err_size);
    std::free(out_data);
    std::free(err_data);
    return r;
}

std::string with_lf_line_ends(const std::string& text) {
    std::string lf;
    lf.reserve(text.size());
    for (char c : text) {
        while (c == '\n' && !lf.empty() && lf.back() == '\r') lf.pop_back();
        lf += c;
    }
    return lf;
}

std::string with_crlf_line_ends(const std::string& lf_text) {
    std::string crlf;
    crlf.reserve(lf_text.size() + lf_text.size() / 8);
    for (char c : lf_text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

std::vector<std::string> split_link_input(const std::string& input) {
    const size_t max_objects = 8;
    const std::string separator = "|OBJ|";
    std::vector<std::string> pieces;
    for (size_t at = 0;;) {
        size_t next = input.find(separator, at);
        if (next == std::string::npos || pieces.size() + 1 == max_objects) {
            pieces.push_back(input.substr(at));
            return pieces;
        }
        pieces.push_back(input.substr(at, next - at));
        at = next + separator.size();
    }
}

namespace {

struct CompileRun {
    ToolResult result;
    std::string object;
    bool written;
};

CompileRun compile_once(const char* tool, int (*entry)(int, char**), void (*reset)(), const char* source_name,
                        const std::string& source) {
    clear_scratch();
    const std::string src = scratch_path(source_name);
    const std::string obj = scratch_path("OUT.OBJ");
    write_file(src, source);
    ems_reset();
    reset();
    CompileRun run;
    run.result = run_tool(entry, {tool, src, obj});
    check_pages_freed(tool, ems_live_allocations());
    run.written = read_file(obj, &run.object);
    std::vector<std::string> expected = {source_name};
    if (run.written) expected.push_back("OUT.OBJ");
    std::sort(expected.begin(), expected.end());
    check_folder(tool, scratch_names(), expected);
    check_compile_outcome(tool, run.result, run.written ? &run.object : nullptr);
    return run;
}

}  // namespace

void fuzz_compile(const char* tool, int (*entry)(int, char**), void (*reset)(), const char* source_name,
                  const uint8_t* data, size_t size) {
    std::string lf = with_lf_line_ends(std::string(reinterpret_cast<const char*>(data), size));
    std::string crlf = with_crlf_line_ends(lf);
    CompileRun a = compile_once(tool, entry, reset, source_name, lf);
    // Without a line end both variants are one text: one run says it all.
    CompileRun b = crlf == lf ? a : compile_once(tool, entry, reset, source_name, crlf);
    check_line_ends_agree(tool, a.result, a.written ? &a.object : nullptr, b.result, b.written ? &b.object : nullptr);
    clear_scratch();
}
