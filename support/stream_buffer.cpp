#include "stream_buffer.h"

#include <cstring>

void stream_put(FILE* f, const char* text, size_t n) {
    if (char* room = stream_room(f, n)) {
        std::memcpy(room, text, n);
        stream_commit(f, room + n);
        return;
    }
    fwrite_unlocked(text, 1, n, f);
}
