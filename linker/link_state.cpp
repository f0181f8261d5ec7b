#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "linker.h"

LinkerState linker;

int take_kept_object(const char* path) {
    for (KeptObject& k : linker.kept_objects)
        if (k.path == path && k.fd >= 0) {
            int fd = k.fd;
            k.fd = -1;
            return fd;
        }
    return -1;
}

void release_kept_objects() {
    for (KeptObject& k : linker.kept_objects)
        if (k.fd >= 0) close(k.fd);
    linker.kept_objects.clear();
}

int open_object(const char* path) {
    int fd = open(path, O_RDONLY);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !linker.kept_objects.empty()) {
        release_kept_objects();
        fd = open(path, O_RDONLY);
    }
    return fd;
}

void link_reset() {
    LinkerState& l = linker;
    l.general_only = false;
    l.image_handle = l.table_handle = 0;
    l.image_pos = l.image_size = 0;
    l.proc_count = l.call_count = l.var_count = l.seek_count = 0;
    l.object_count = 0;
    l.error_count = 0;
    l.boot_image_path.clear();
    l.found_value = 0;
    l.object_tally.clear();
    l.fixup_count = 0;
    for (RecordTable& t : l.link_tables) t.handle = 0;
    link_index_init(l.proc_index, TABLE_CAPACITY);
    link_index_init(l.var_index, TABLE_CAPACITY);
    l.map_objects.clear();
    l.map_symbols.clear();
    l.map_symbols_wanted = true;
    release_kept_objects();
    l.image_page_at_hand = ImagePage{};
    l.defined_names_gathered = false;
    l.defined_procs.clear();
    l.defined_vars.clear();
    l.close_name_searches = 0;
    l.runtime_note_given = false;
    // The object buffer stays allocated: its memory is reused, never read
    // before an object is read into it.
}
