/*
 * Turns a cartridge file into bytes in Z64 order, or into a reason why it can't be used.
 * load_image opens the file, read_bounded collects it under the size limit, and the first word
 * then picks which exchange of bytes is applied. A file that fails the length or header test
 * passes through named_other_kind first, which may give a more helpful reason than the general
 * one. Wrong boot checksums don't stop loading: boot_checksums_right is a separate test, and
 * main.cpp only warns on its result.
 */
#include "image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "boot_checksum.h"
#include "file_kind.h"
#include "signals.h"

namespace {

// Reads the file whole, refusing it as soon as it holds more than
// MAX_IMAGE_BYTES, so a huge file or a device that never ends (/dev/zero)
// costs no more than the largest cartridge. A signal ends the reading.
bool read_bounded(int fd, const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    struct stat st;
    // Only a regular file has a size worth testing up front; pipes and devices go straight to the
    // loop, which keeps the same limit.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<uint64_t>(st.st_size) > MAX_IMAGE_BYTES) {
            *error = path + " is not a cartridge image (larger than 64 MiB)";
            return false;
        }
        bytes->reserve(static_cast<size_t>(st.st_size));
    }
    constexpr size_t CHUNK = 1 << 20;
    for (;;) {
        if (interrupting_signal() != 0) {
            *error = "interrupted";
            return false;
        }
        size_t have = bytes->size();
        bytes->resize(have + CHUNK);
        ssize_t n = read(fd, bytes->data() + have, CHUNK);
        // Cuts the buffer back to what was really read; at end of file or on an error the whole
        // new chunk goes.
        bytes->resize(have + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n == 0) return true;
        if (n < 0) {
            // Going round again looks at interrupting_signal before the next read.
            if (errno == EINTR) continue;
            *error = "cannot read image " + path;
            return false;
        }
        if (bytes->size() > MAX_IMAGE_BYTES) {
            *error = path + " is not a cartridge image (larger than 64 MiB)";
            return false;
        }
    }
}

// An object file or a source named in place of the image: the problem says
// what it is and what to run instead.
bool named_other_kind(const std::string& path, std::string* error) {
    PlainKind kind = plain_kind(path.c_str());
    if (kind != PLAIN_OBJECT && kind != PLAIN_SOURCE) return false;
    *error = path + " is " + plain_kind_name(kind) + ", not a cartridge image: " +
             (kind == PLAIN_OBJECT ? "link it with vantor and run the image" : "build and link it, then run the image");
    return true;
}

}  // namespace

bool load_image(const std::string& path, std::vector<uint8_t>* cartridge, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR && interrupting_signal() == 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = interrupting_signal() != 0 ? "interrupted" : "cannot open image " + path;
        return false;
    }
    // Filled locally, so the caller's vector stays as it was when loading fails.
    std::vector<uint8_t> bytes;
    bool read_whole = read_bounded(fd, path, &bytes, error);
    close(fd);
    if (!read_whole) return false;
    // The header and boot code alone take 4096 bytes.
    if (bytes.size() < 4096) {
        if (named_other_kind(path, error)) return false;
        *error = path + " is not a cartridge image (shorter than 4096 bytes)";
        return false;
    }
    // Pads with zeros to a multiple of 4 (4097 becomes 4100), so the exchanges below never index
    // past the end.
    bytes.resize((bytes.size() + 3) & ~size_t{3}, 0);
    // Taken after the resize, which may move the buffer.
    const uint8_t* h = bytes.data();
    if (h[0] == 0x37 && h[1] == 0x80 && h[2] == 0x40 && h[3] == 0x12) {
        // 37 80 40 12 becomes 80 37 12 40.
        for (size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    } else if (h[0] == 0x40 && h[1] == 0x12 && h[2] == 0x37 && h[3] == 0x80) {
        // 40 12 37 80 becomes 80 12 37 40 by the outer exchange, then 80 37 12 40 by the inner
        // one.
        for (size_t i = 0; i < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    } else if (!(h[0] == 0x80 && h[1] == 0x37 && h[2] == 0x12 && h[3] == 0x40)) {
        if (named_other_kind(path, error)) return false;
        *error = path + " is not a cartridge image (its first word is no V64, Z64 or N64 header)";
        return false;
    }
    *cartridge = std::move(bytes);
    return true;
}

bool boot_checksums_right(const std::vector<uint8_t>& cartridge) {
    BootChecksums held = header_checksums(cartridge.data());
    BootChecksums right = image_checksums(cartridge.data(), cartridge.size());
    return held.crc1 == right.crc1 && held.crc2 == right.crc2;
}
