// VANTOR, the linker: joins object files into one cartridge image in V64
// byte order behind the 4 KiB boot image START.V64.
//
// Stages, one source file each: the driver (driver.cpp), object loading and
// the link tables (load_objects.cpp), name resolution (resolve_names.cpp) and
// image output (rom_image.cpp). They share the link state below, the struct
// `linker` (link_state.cpp); link_reset() returns it to program start.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "general_only.h"
#include "large_blocks.h"
#include "page_store.h"
#include "record_table.h"

constexpr uint32_t IMAGE_BASE = 0x80200040;    // target address of image offset 0
constexpr uint32_t BOOT_ADDRESS = 0x80200000;  // where the boot code copies cartridge 0x1000 on
constexpr uint32_t ROM_FILE_SIZE = 0x140000;   // every image file is this long
constexpr uint32_t BOOT_IMAGE_SIZE = 0x1000;   // bytes taken from START.V64
constexpr uint32_t IMAGE_FILE_OFFSET = 0x1040;  // file offset of image byte 0
constexpr uint32_t IMAGE_MAX = ROM_FILE_SIZE - IMAGE_FILE_OFFSET;  // 0x13EFC0
constexpr uint32_t ENTRY_JAL = 0x0C080010;      // jal IMAGE_BASE, at cartridge offset 0x1000

constexpr uint16_t IMAGE_PAGES = 256;  // 4 MiB image store
constexpr uint16_t TABLE_PAGES = 128;  // four tables of 32 pages
constexpr uint16_t TABLE_WINDOW = 2;
constexpr uint16_t PAGES_PER_TABLE = 32;
constexpr uint32_t SLOTS_PER_PAGE = 512;
constexpr uint32_t TABLE_CAPACITY = PAGES_PER_TABLE * SLOTS_PER_PAGE;  // 16384 records
constexpr uint16_t FIXUP_CAPACITY = 256;  // per object
constexpr int SLOT_NAME_SIZE = 28;        // name bytes a link record keeps

constexpr uint32_t STUB_SIZE = 60;         // start stub: 15 words at image offset 0
constexpr uint32_t STUB_MAIN_CALL = 0x28;  // the stub word that becomes "jal main"

// The four link tables, in the order of their pages in the table store.
enum LinkTable : uint16_t { TABLE_PROCS = 0, TABLE_CALLS = 1, TABLE_VARS = 2, TABLE_SEEKS = 3 };

struct SymbolSlot {
    char name[SLOT_NAME_SIZE];  // NUL-terminated unless the name has 28 or more characters
    uint32_t value;             // host byte order: tables never leave the program
};
static_assert(sizeof(SymbolSlot) == 32);

// Offset of the first zero byte among the 32 bytes at p (32 when there is
// none), eight bytes at a time.
inline size_t first_zero_of_32(const void* p) {
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::little) {
        for (int i = 0; i < 4; i++) {
            // Exact for the lowest zero byte, the only one used.
            uint64_t zero = (w[i] - 0x0101010101010101u) & ~w[i] & 0x8080808080808080u;
            if (zero) return static_cast<size_t>(8 * i + std::countr_zero(zero) / 8);
        }
        return 32;
    } else {
        const void* nul = std::memchr(p, 0, 32);
        return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - static_cast<const uint8_t*>(p)) : 32;
    }
}

// Length of a record's name within its 28-byte field.
inline size_t slot_name_length(const SymbolSlot& slot) {
    size_t n = first_zero_of_32(&slot);
    return n < static_cast<size_t>(SLOT_NAME_SIZE) ? n : SLOT_NAME_SIZE;
}

// A name as the index keeps it: the words of its record field, zero from the
// NUL on, as many as hold its bytes (a name of 28 bytes takes four, the
// last one half zero). Equal names have equal keys; hashing and comparing
// them goes a word at a time.
struct LinkKey {
    uint64_t words[4];
    uint32_t count;
};

// Name to value, first name wins. Open addressing over a power-of-two table
// at most half full, each slot the entry number + 1 below a tag of the
// name's hash; the names' further words are stored one after another, so an
// index of short names stays small. Additions are only stored; the next
// look-up places them in the slots, in the order added, in one tight loop
// (while objects are loaded, the stream of their bytes would push the slots
// out of the cache between two additions). Holds up to 65535 additions, four
// times what a link table takes.
struct LinkIndex {
    // The two large arrays in large blocks, which the page store's pages
    // share: their memory is faulted in with the pages', not 4 KiB at a time.
    std::vector<uint32_t, LargeAllocator<uint32_t>> slots;
    // Per entry, together so that a look-up of a name of up to 8 bytes
    // touches its slot and its entry only: the name's first word, its value,
    // and where its further words lie in words << 3 | its word count.
    struct Entry {
        uint64_t first;
        uint32_t value;
        uint32_t rest;
    };
    std::vector<Entry, LargeAllocator<Entry>> entries;
    std::vector<uint64_t> words;
    uint32_t mask = 0;
    uint32_t first_size = 16;  // slots taken at the first look-up
    uint32_t placed = 0;  // entries in the slots (or left out as repeats); later ones wait for a look-up
    uint32_t used = 0;    // slots taken
};

// The key of a name of up to 28 bytes (a longer one is taken as its first 28).
LinkKey link_key(std::string_view name);
// The key of a record's name field, which is zero from the NUL on.
inline LinkKey link_key(const SymbolSlot& slot, size_t length) {
    LinkKey key;
    std::memcpy(key.words, slot.name, SLOT_NAME_SIZE);
    std::memset(reinterpret_cast<char*>(key.words) + SLOT_NAME_SIZE, 0, 32 - SLOT_NAME_SIZE);
    key.count = static_cast<uint32_t>((length + 7) / 8);
    return key;
}
// Empties the index and sizes it for capacity names (it still grows past).
void link_index_init(LinkIndex& ix, uint32_t capacity);
// Adds key -> value, which counts unless the name was added before; false
// (nothing kept) when the index is full.
bool link_index_add(LinkIndex& ix, const LinkKey& key, uint32_t value);
// The value of the name's first addition, or nullptr.
const uint32_t* link_index_find(LinkIndex& ix, const LinkKey& key);

struct ObjectTally {
    uint16_t procs, calls, vars, seeks;  // record counts as read from one object file
};

struct FixupEntry {
    uint32_t position;  // image offset of the instruction pair
    uint32_t address;   // absolute address the pair must hold
};

// What the link map lists (link_map.cpp): every object loaded, with its
// base and size, and every PROCS and VARS record as loaded, in load order.
struct MapObject {
    std::string path;
    uint32_t base, size;  // image offsets
};
struct MapSymbol {
    uint32_t address;  // run address, or the absolute value
    char kind;         // 'T' procedure, 'D' variable, 'A' absolute value
    bool variable;     // from VARS (names of PROCS and VARS never meet)
    std::string name;  // as the link table keeps it
    size_t object;     // index into map_objects
};

// Object files the kind check opened and left open for loading, so that
// each is opened once: the argument (by pointer) and its descriptor.
// Regular files only, at most KEPT_OBJECTS_MAX at a time.
struct KeptObject {
    const char* path;
    int fd;
};
constexpr size_t KEPT_OBJECTS_MAX = 256;

// The bytes of an image page where the store keeps them, the last page asked
// for kept at hand: the image is written and patched in place, a word at a
// time, without showing its pages in a window.
struct ImagePage {
    uint8_t* bytes = nullptr;
    EmsHandle handle = 0;
    uint32_t page = 0;
    uint32_t epoch = 0;
};

// The link state: everything a run touches lives here, and link_reset()
// returns it to program start, so that tests and fuzz targets can link
// again in one process.
struct LinkerState {
    // Every fast path off, the general path alone: set by tests and fuzz
    // targets before vantor_main, or by N64CART_GENERAL_ONLY=1 for the
    // program, so that the two can be compared (docs/performance.md).
    bool general_only = false;

    EmsHandle image_handle;
    EmsHandle table_handle;
    uint32_t image_pos;
    uint32_t image_size;
    uint16_t proc_count, call_count, var_count, seek_count;
    uint16_t object_count;
    uint32_t error_count;
    std::string boot_image_path;
    uint32_t found_value;
    std::vector<ObjectTally> object_tally;  // one per loaded object, no fixed limit
    FixupEntry fixup_list[FIXUP_CAPACITY];
    uint16_t fixup_count;
    // The four link tables over the table store, in LinkTable order.
    RecordTable link_tables[4];
    // First definition of each name (its first 28 bytes): name -> value. Keeps
    // look-ups linear in the number of references while the first definition
    // still wins (link_index.cpp).
    LinkIndex proc_index;
    LinkIndex var_index;
    std::vector<MapObject> map_objects;
    std::vector<MapSymbol> map_symbols;
    // Whether loading collects map_symbols: only a link with --map needs them
    // (true after link_reset, so stage tests see them).
    bool map_symbols_wanted = true;
    std::vector<KeptObject> kept_objects;
    ImagePage image_page_at_hand;
    // The buffer each object file is read into, kept from object to object
    // (load_objects.cpp).
    uint8_t* object_data = nullptr;
    size_t object_data_room = 0;
    uint8_t boot_image[BOOT_IMAGE_SIZE];  // START.V64's first 4096 bytes, read before the image is written
    // The names of every PROCS and VARS record with the object that holds
    // each, gathered at the first name that cannot be found, for the notes
    // behind its problem line (name_notes.cpp); and the names that already
    // got a close-name search.
    struct DefinedName {
        std::string name;
        uint32_t object;
    };
    bool defined_names_gathered = false;
    std::vector<DefinedName> defined_procs, defined_vars;
    uint32_t close_name_searches = 0;
    // The note that the runtime library was not linked, given once a link.
    bool runtime_note_given = false;
};
extern LinkerState linker;

// The notes behind "can't find PROC/VARS 'name'" of file: the objects where
// the name is of the other kind (a procedure named as a variable, or the
// reverse), or else the one close name of the wanted kind (name_notes.cpp).
void note_missing_name(const char* file, bool procedure_wanted, const std::string& name);

// The descriptor kept for this argument (no longer kept), or -1.
int take_kept_object(const char* path);
// Closes every descriptor still kept.
void release_kept_objects();
// Opens an object file for reading; should the descriptors run out while
// some are kept, gives those up (their files are opened again when
// loaded) and tries once more.
int open_object(const char* path);

void link_reset();

// driver.cpp
int vantor_main(int argc, char** argv);
void link_begin();
void link_end();
std::string make_output_name(const std::string& arg);
std::string find_boot_image_path(const char* argv0);

// load_objects.cpp
uint8_t* image_page_from_store(uint32_t page);
inline uint8_t* image_page(uint32_t page) {
    const ImagePage& p = linker.image_page_at_hand;
    if (p.bytes && p.page == page && p.handle == linker.image_handle && p.epoch == ems_map_epoch) return p.bytes;
    return image_page_from_store(page);
}
// Points at image byte pos (nullptr beyond the store). Nothing beyond the
// 4 MiB store is ever reached: the loader refuses images longer than a
// cartridge holds and resolution checks its positions.
inline uint8_t* image_at(uint32_t pos) {
    uint32_t page = pos >> 14;
    if (page >= IMAGE_PAGES) return nullptr;
    uint8_t* bytes = image_page(page);
    return bytes ? bytes + (pos & 0x3FFF) : nullptr;
}
void image_put_word(uint32_t word);
// Copies n bytes to image_pos on and moves image_pos past them.
void image_put_bytes(const uint8_t* bytes, uint32_t n);
uint32_t image_get_word();
void add_proc(const char* name, uint32_t value);
void add_call(const char* name, uint32_t value);
void add_var(const char* name, uint32_t value);
void add_seek(const char* name, uint32_t value);
// Copies record k of a table out of the table store.
SymbolSlot table_record(LinkTable table, uint32_t k);
// Record k where the table store keeps it, the rest of its page behind it;
// valid while ems_map_epoch keeps its value.
const uint8_t* table_record_bytes(LinkTable table, uint32_t k);
void patch_pair(uint32_t position, uint32_t address, bool carry, bool gap);
void write_start_stub();
// Reads one object file completely; false (after printing one error line)
// when the file is unreadable, ends early or exceeds a capacity.
bool load_object(const char* path);

// A problem line on stderr naming a file: "FILE: error: TEXT" (driver.cpp).
void link_problem(const char* file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// resolve_names.cpp
bool find_proc(const char* name);
bool find_var(const char* name);
void connect_calls();
void connect_seeks();

// link_map.cpp
// Whether each of map_symbols is shadowed: the first definition of a name in
// load order is the one the link uses, and a later one of the same name
// (procedures and variables apart) is shadowed.
std::vector<bool> shadowed_map_symbols();
// Writes the map of the link just made to path; false (after one error line
// on stderr) when it cannot be written. A map that would replace an input
// or the image is refused by the driver before the link.
bool write_link_map(const char* path);

// elf_output.cpp
// Sections of debugging information for the ELF file, each its name and
// its bytes, and the files they were read from (which the ELF file must
// not replace).
struct DebugSection {
    std::string name;
    std::vector<uint8_t> bytes;
};
struct DebugSections {
    std::vector<DebugSection> sections;
    std::vector<std::string> inputs;
};
// Writes the ELF file of the link just made to path; false (after one error
// line on stderr) when it cannot be written or would replace a line table it
// reads. One that would replace an object, the image or the map is refused
// by the driver before the link.
bool write_elf_file(const char* path);
// elf_debug.cpp: the DWARF sections from the line tables beside the objects
// (a line table that does not belong to its object is left out, with a
// warning).
void collect_debug_sections(DebugSections* debug);

// rom_image.cpp
// Reads the first 4096 bytes of boot_image_path; false (after printing one
// error line) when it is missing or shorter.
bool load_boot_image(uint8_t boot[BOOT_IMAGE_SIZE]);
// Writes the whole image file through a temporary file; false (after
// printing one error line) when it cannot be created or written.
bool write_rom_image(const char* path, const uint8_t boot[BOOT_IMAGE_SIZE]);
