// Planted faults for the test builds of the fuzz targets that show each
// check stops the fuzzer. Each build defines one PLANT_* and wraps the named
// tool function with the linker's --wrap; nothing here reaches a tool.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_run.h"
#if defined(PLANT_PATHS_DIFFER)
#include "karvel.h"
#endif
#if defined(PLANT_ASM_PATHS_DIFFER)
#include "asm_state.h"
#endif

extern "C" {

#if defined(PLANT_TRAILING_BYTE) || defined(PLANT_STRAY_FILE) || defined(PLANT_HUGE_ALLOCATION)
int __real__Z12write_objectPKc(const char* path);
// write_object(path): the object, then the planted fault.
int __wrap__Z12write_objectPKc(const char* path) {
    int written = __real__Z12write_objectPKc(path);
#if defined(PLANT_TRAILING_BYTE)
    if (FILE* f = std::fopen(path, "ab")) {  // one byte after the code
        std::fputc('x', f);
        std::fclose(f);
    }
#elif defined(PLANT_STRAY_FILE)
    if (FILE* f = std::fopen((std::string(path) + ".tmp").c_str(), "wb")) std::fclose(f);
#else
    static void* volatile held;
    held = std::malloc(size_t{3} << 30);  // 3 GiB, beyond -rss_limit_mb
    std::free(held);
#endif
    return written;
}
#endif

#if defined(PLANT_LINE_ENDS)
void __real__Z12compile_passv();
// karvel's compile_pass(): a source holding a CR says so on the console.
void __wrap__Z12compile_passv() {
    std::string source;
    if (read_file(scratch_path("SRC.C"), &source) && source.find('\r') != std::string::npos) std::printf("CR seen\n");
    __real__Z12compile_passv();
}
#endif

#if defined(PLANT_PATHS_DIFFER)
void __real__Z12compile_passv();
// karvel's compile_pass(): the general path says so on the console.
void __wrap__Z12compile_passv() {
    if (compiler.general_only) std::printf("general path\n");
    __real__Z12compile_passv();
}
#endif

#if defined(PLANT_ASM_PATHS_DIFFER)
void __real__Z9code_passv();
// mixor's code_pass(): the general path counts one warning more.
void __wrap__Z9code_passv() {
    __real__Z9code_passv();
    if (assembler.general_only) assembler.warning_count++;
}
#endif

#if defined(PLANT_BOOT_BYTE)
bool __real__Z15write_rom_imagePKcPKh(const char* path, const uint8_t* boot);
// write_rom_image(path, boot): byte 9 of the image cleared afterwards.
bool __wrap__Z15write_rom_imagePKcPKh(const char* path, const uint8_t* boot) {
    bool written = __real__Z15write_rom_imagePKcPKh(path, boot);
    if (FILE* f = std::fopen(path, "r+b")) {
        std::fseek(f, 9, SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    return written;
}
#endif

#if defined(PLANT_SLOW_LINK)
bool __real__Z11load_objectPKc(const char* path);
// load_object(path): two seconds per object.
bool __wrap__Z11load_objectPKc(const char* path) {
    sleep(2);
    return __real__Z11load_objectPKc(path);
}
#endif

#if defined(PLANT_CHECKSUM_DRIFT)
int __real__Z5checkPjS_(uint32_t* c1, uint32_t* c2);
// check(c1, c2): CRC1 grows by one on every call.
int __wrap__Z5checkPjS_(uint32_t* c1, uint32_t* c2) {
    static uint32_t calls;
    int status = __real__Z5checkPjS_(c1, c2);
    *c1 += calls++;
    return status;
}
#endif

#if defined(PLANT_DUMP_EXTRA_WORD)
struct DumpInput;
void __real__Z9print_asmPKcRK9DumpInput(const char* path, const DumpInput& in);
// n64dump's print_asm(path, in): one instruction more than the code holds.
void __wrap__Z9print_asmPKcRK9DumpInput(const char* path, const DumpInput& in) {
    __real__Z9print_asmPKcRK9DumpInput(path, in);
    std::printf("        NOP\n");
}
#endif

}  // extern "C"
