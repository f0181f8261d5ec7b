#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics.h"
#include "large_blocks.h"
#include "signal_cleanup.h"

namespace {

constexpr size_t BUFFER_SIZE = 64 * 1024;

struct Output {
    FILE* stream;             // null once closed
    std::string final_path;
    std::string temp_path;    // empty when written in place
    std::string old_path;     // a second name of what the final name held, while it can be taken back
    int signal_slot;          // the temporary file's entry in the signal handler's list
    bool failed;
    // stdio's own is 4 KiB (an object of 180 KiB took 32 writes). In a large
    // block when a chunk the run has mapped has room, where its pages cost
    // no faults of their own.
    char* buffer;
    bool buffer_large;
    ~Output() {
        if (buffer_large)
            large_give(reinterpret_cast<uint8_t*>(buffer), BUFFER_SIZE);
        else
            std::free(buffer);
    }
};

// The run's outputs in the order they were opened; kept allocated, so a
// stream's buffer never moves while it is open.
std::vector<Output*> outputs;

// A device or a pipe (/dev/null, a FIFO) under the final name is written in
// place: putting a file in its place would take it from every other user of
// the name, and /dev/null from the whole system.
bool written_in_place(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

void drop_temp(Output& o) {
    if (o.temp_path.empty()) return;
    SignalBlock block;
    std::remove(o.temp_path.c_str());
    signal_temp_remove(o.signal_slot);
    o.signal_slot = -1;
}

void close_stream(Output& o) {
    if (!o.stream) return;
    bool ok = std::fflush(o.stream) == 0 && !std::ferror(o.stream);
    ok = std::fclose(o.stream) == 0 && ok;
    o.stream = nullptr;
    if (!ok) o.failed = true;
}

void clear_outputs() {
    for (Output* o : outputs) delete o;
    outputs.clear();
}

// How one output was put in place, for taking it back when a later one
// cannot be.
enum Placed { NOT_PLACED, EXCHANGED, LINKED, RENAMED };

// Puts the temporary file in place of the final name. Over an existing
// file the two names are exchanged, the old file staying under the
// temporary name until every output of the run is in place: as atomic as a
// rename for every reader, it can be taken back, and it spares ext4 the
// immediate write-out it starts for a file replaced by rename (which cost
// more than writing the file itself). Whatever else stands under the name
// (a symbolic link, or a file on a file system that cannot exchange names)
// gets a second name before the rename replaces it, so that it can be
// taken back too.
Placed put_in_place(Output& o) {
    struct stat st;
    const char* temp = o.temp_path.c_str();
    const char* final_path = o.final_path.c_str();
    bool replaces = lstat(final_path, &st) == 0 && !S_ISDIR(st.st_mode);
    if (replaces && S_ISREG(st.st_mode) && renameat2(AT_FDCWD, temp, AT_FDCWD, final_path, RENAME_EXCHANGE) == 0) {
        if (lstat(temp, &st) == 0 && S_ISREG(st.st_mode)) return EXCHANGED;
        // Something else took the final name meanwhile: give it back.
        renameat2(AT_FDCWD, temp, AT_FDCWD, final_path, RENAME_EXCHANGE);
    }
    if (replaces) {
        o.old_path = o.temp_path + ".old";
        if (link(final_path, o.old_path.c_str()) != 0) o.old_path.clear();
    }
    if (std::rename(temp, final_path) == 0) return o.old_path.empty() ? RENAMED : LINKED;
    if (!o.old_path.empty()) std::remove(o.old_path.c_str());
    o.old_path.clear();
    return NOT_PLACED;
}

void take_back(const Output& o, Placed placed) {
    const char* temp = o.temp_path.c_str();
    const char* final_path = o.final_path.c_str();
    if (placed == EXCHANGED)
        renameat2(AT_FDCWD, temp, AT_FDCWD, final_path, RENAME_EXCHANGE);
    else if (placed == LINKED)
        std::rename(o.old_path.c_str(), final_path);  // the new file goes with the name it held
    else if (placed == RENAMED)
        std::rename(final_path, temp);  // the new file goes back to its temporary name, to be removed
}

// The directory entry a path names, for paths that do not exist yet:
// the directory's identity and the last component.
bool entry_of(const char* path, struct stat* dir, std::string* base) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    *base = slash == std::string::npos ? p : p.substr(slash + 1);
    return stat(folder.c_str(), dir) == 0;
}

}  // namespace

FILE* output_open(const char* final_path) {
    problem_flush();
    signal_cleanup_install();
    Output* o = new Output{};
    o->final_path = final_path;
    o->signal_slot = -1;
    if (written_in_place(final_path)) {
        o->stream = std::fopen(final_path, "wb");
    } else {
        std::string temp = o->final_path + ".tmpXXXXXX";
        SignalBlock block;
        int fd = mkstemp(temp.data());
        if (fd >= 0) {
            o->temp_path = temp;
            o->signal_slot = signal_temp_add(temp.c_str());
            o->stream = o->signal_slot >= 0 ? fdopen(fd, "wb") : nullptr;
            if (!o->stream) {
                close(fd);
                drop_temp(*o);
            }
        }
    }
    if (!o->stream) {
        delete o;
        return nullptr;
    }
    o->buffer_large = large_has_room(BUFFER_SIZE);
    if (o->buffer_large) {
        bool fresh;
        o->buffer = reinterpret_cast<char*>(large_take(BUFFER_SIZE, &fresh));
    } else {
        o->buffer = static_cast<char*>(std::malloc(BUFFER_SIZE));
    }
    if (o->buffer) std::setvbuf(o->stream, o->buffer, _IOFBF, BUFFER_SIZE);
    outputs.push_back(o);
    return o->stream;
}

bool output_close(FILE* f) {
    for (Output* o : outputs) {
        if (o->stream != f) continue;
        close_stream(*o);
        struct stat st;
        if (!o->temp_path.empty() && stat(o->final_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) o->failed = true;
        return !o->failed;
    }
    return false;
}

bool output_commit() {
    if (outputs.empty()) return false;
    bool ok = true;
    for (Output* o : outputs) {
        close_stream(*o);
        ok = ok && !o->failed;
    }
    // mkstemp creates a file readable by its owner only; each gets the
    // permissions an ordinary new file gets.
    mode_t mask = umask(0);
    umask(mask);
    std::vector<Placed> placed(outputs.size(), NOT_PLACED);
    {
        // Every output goes in place, or none does: a signal waits until
        // this is settled either way.
        SignalBlock block;
        for (size_t i = 0; ok && i < outputs.size(); i++) {
            Output& o = *outputs[i];
            if (o.temp_path.empty()) continue;
            chmod(o.temp_path.c_str(), 0666 & ~mask);
            placed[i] = put_in_place(o);
            ok = placed[i] != NOT_PLACED;
        }
        if (!ok)
            for (size_t i = outputs.size(); i-- > 0;) take_back(*outputs[i], placed[i]);
        // What is left under a temporary name now is an old file replaced,
        // or a new one not put in place; a name renamed away holds nothing
        // of this run's any more. The second name of what was replaced goes
        // once the run's outputs are in place; taken back, it is gone.
        for (size_t i = 0; i < outputs.size(); i++) {
            Output& o = *outputs[i];
            if (ok && placed[i] == LINKED) std::remove(o.old_path.c_str());
            if (placed[i] == LINKED || (ok && placed[i] == RENAMED))
                signal_temp_remove(o.signal_slot);
            else
                drop_temp(o);
        }
    }
    clear_outputs();
    return ok;
}

void output_abandon() {
    for (Output* o : outputs) {
        if (o->stream) std::fclose(o->stream);
        o->stream = nullptr;
        drop_temp(*o);
    }
    clear_outputs();
}

bool same_file(const char* a, const char* b) {
    struct stat sa, sb;
    bool a_exists = stat(a, &sa) == 0, b_exists = stat(b, &sb) == 0;
    if (a_exists || b_exists) return a_exists && b_exists && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::string base_a, base_b;
    if (!entry_of(a, &sa, &base_a) || !entry_of(b, &sb, &base_b)) return std::string(a) == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && base_a == base_b;
}

bool write_all(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        ssize_t done = write(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

bool output_refused(const char* output, const char* what, std::initializer_list<const char*> others) {
    if (!output) return false;
    for (const char* other : others) {
        if (!other || !same_file(output, other)) continue;
        diag(output, 0, DIAG_ERROR, "the %s would replace %s; nothing written", what, other);
        return true;
    }
    return false;
}
