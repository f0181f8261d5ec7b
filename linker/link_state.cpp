#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "linker.h"

EmsHandle image_handle;
EmsHandle table_handle;
uint32_t image_pos;
uint32_t image_size;
uint16_t proc_count, call_count, var_count, seek_count;
uint16_t object_count;
uint32_t error_count;
std::string boot_image_path;
uint32_t found_value;
std::vector<ObjectTally> object_tally;
FixupEntry fixup_list[FIXUP_CAPACITY];
uint16_t fixup_count;
RecordTable link_tables[4];
LinkIndex proc_index;
LinkIndex var_index;
std::vector<MapObject> map_objects;
std::vector<MapSymbol> map_symbols;
bool map_symbols_wanted = true;
std::vector<KeptObject> kept_objects;

int take_kept_object(const char* path) {
    for (KeptObject& k : kept_objects)
        if (k.path == path && k.fd >= 0) {
            int fd = k.fd;
            k.fd = -1;
            return fd;
        }
    return -1;
}

void release_kept_objects() {
    for (KeptObject& k : kept_objects)
        if (k.fd >= 0) close(k.fd);
    kept_objects.clear();
}

int open_object(const char* path) {
    int fd = open(path, O_RDONLY);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !kept_objects.empty()) {
        release_kept_objects();
        fd = open(path, O_RDONLY);
    }
    return fd;
}

void link_reset() {
    image_handle = table_handle = 0;
    image_pos = image_size = 0;
    proc_count = call_count = var_count = seek_count = 0;
    object_count = 0;
    error_count = 0;
    boot_image_path.clear();
    found_value = 0;
    object_tally.clear();
    fixup_count = 0;
    for (RecordTable& t : link_tables) t.handle = 0;
    link_index_init(proc_index, TABLE_CAPACITY);
    link_index_init(var_index, TABLE_CAPACITY);
    map_objects.clear();
    map_symbols.clear();
    map_symbols_wanted = true;
    release_kept_objects();
}
