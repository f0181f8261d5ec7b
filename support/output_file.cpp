#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file being written: its stream, its temporary name, its final name.
FILE* out_stream;
std::string out_temp_path;
std::string out_final_path;
// The final name is a device or a pipe (/dev/null, a FIFO): written in
// place, since putting a file in its place would take it from every other
// user of the name (and /dev/null from the whole system).
bool out_in_place;
// One output is open at a time; its stream writes in blocks of this size
// rather than stdio's 4 KiB (an object of 180 KiB took 32 writes).
char out_buffer[64 * 1024];

// Puts the temporary file in place of the final name. Over an existing
// file the two names are exchanged and the old file is removed under the
// temporary name: as atomic as a rename for every reader, but where a
// rename over a file makes ext4 allocate and start writing the new file's
// blocks at once (its guard for replaced files), which cost more than
// writing the file itself.
bool put_in_place(const char* temp, const char* final_path) {
    struct stat st;
    if (lstat(final_path, &st) == 0 && S_ISREG(st.st_mode) &&
        renameat2(AT_FDCWD, temp, AT_FDCWD, final_path, RENAME_EXCHANGE) == 0) {
        if (lstat(temp, &st) == 0 && S_ISREG(st.st_mode)) {
            unlink(temp);  // the new file is in place whether or not the old one goes
            return true;
        }
        // Something else took the final name meanwhile: give it back.
        renameat2(AT_FDCWD, temp, AT_FDCWD, final_path, RENAME_EXCHANGE);
    }
    return std::rename(temp, final_path) == 0;
}

}  // namespace

FILE* output_open(const char* final_path) {
    output_abandon();
    out_final_path = final_path;
    struct stat st;
    out_in_place = stat(final_path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (out_in_place) {
        out_stream = std::fopen(final_path, "wb");
        if (out_stream) std::setvbuf(out_stream, out_buffer, _IOFBF, sizeof out_buffer);
        return out_stream;
    }
    out_temp_path = out_final_path + ".tmpXXXXXX";
    int fd = mkstemp(out_temp_path.data());
    if (fd < 0) return nullptr;
    out_stream = fdopen(fd, "wb");
    if (!out_stream) {
        close(fd);
        std::remove(out_temp_path.c_str());
        return nullptr;
    }
    std::setvbuf(out_stream, out_buffer, _IOFBF, sizeof out_buffer);
    return out_stream;
}

bool output_commit() {
    if (!out_stream) return false;
    bool ok = std::fflush(out_stream) == 0 && !std::ferror(out_stream);
    ok = std::fclose(out_stream) == 0 && ok;
    out_stream = nullptr;
    if (out_in_place) return ok;
    // mkstemp creates the file readable by its owner only; give it the
    // permissions an ordinary new file gets.
    mode_t mask = umask(0);
    umask(mask);
    chmod(out_temp_path.c_str(), 0666 & ~mask);
    if (ok) ok = put_in_place(out_temp_path.c_str(), out_final_path.c_str());
    if (!ok) std::remove(out_temp_path.c_str());
    return ok;
}

void output_abandon() {
    if (!out_stream) return;
    std::fclose(out_stream);
    out_stream = nullptr;
    if (!out_in_place) std::remove(out_temp_path.c_str());
}

bool same_file(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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
