// Saves under n64run: with --save-dir the cartridge's EEPROM and SRAM
// outlive the run in files of the documented names, sizes and byte orders,
// and a second run reads what the first wrote; without it nothing does.
// The runtime's eeprom_present, eeprom_read and eeprom_write are the
// programs' way in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pictures.h"
#include "tool_run.h"

namespace {

// eeprom.c: record[0] = eeprom_present, record[1..2] = block 3 as read,
// then block 3 written as (first word + 1, 4242), record[3..4] read back.
const std::string& eeprom_image() {
    static const std::string image = build_program("eeprom", {"eeprom.c", "places.asm"});
    return image;
}

std::string run_words(const std::string& image, std::vector<std::string> args, int words) {
    args.insert(args.end(), {"--until", "0x80300004=1", "--dump", "0x80300100:" + std::to_string(words), image});
    ToolResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.errors;
    return r.output;
}

// The files in dir, by name.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// NAME-XXXXXXXX.EXT: the header's name without its trailing blanks, the
// first 8 digits of the image's MD5 in upper case.
bool save_name(const std::string& name, const std::string& ext) {
    std::string prefix = "OPEN BOOT-";
    if (name.size() != prefix.size() + 8 + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(prefix.size() + 8, std::string::npos, ext) != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + 8; i++)
        if (!isdigit(static_cast<unsigned char>(name[i])) && !(name[i] >= 'A' && name[i] <= 'F')) return false;
    return true;
}

TEST(N64RunSaves, EepromWrittenInOneRunIsReadInTheNext) {
    NEED_EMULATOR();
    std::string dir = scratch_dir("n64run_eeprom");
    // A new EEPROM holds 0xFF bytes.
    EXPECT_EQ(run_words(eeprom_image(), {"--save-dir", dir}, 5),
              "80300100: 00000001 FFFFFFFF FFFFFFFF 00000000 00001092\n");
    EXPECT_EQ(run_words(eeprom_image(), {"--save-dir", dir}, 5),
              "80300100: 00000001 00000000 00001092 00000001 00001092\n");
    std::vector<std::string> names = files_in(dir);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(save_name(names[0], ".eep")) << names[0];
    // 512 bytes in the console's order: block 3 at byte 24.
    std::vector<uint8_t> eep = read_file(dir + "/" + names[0]);
    ASSERT_EQ(eep.size(), 512u);
    std::vector<uint8_t> wanted(512, 0xFF);
    for (int i = 0; i < 8; i++) wanted[24 + i] = std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0x10, 0x92}[i];
    EXPECT_EQ(eep, wanted);

    // Without --save-dir every run starts from a new EEPROM.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(run_words(eeprom_image(), {}, 3), "80300100: 00000001 FFFFFFFF FFFFFFFF\n");
}

TEST(N64RunSaves, SaveTypeChoosesTheMemoryAndItsFile) {
    NEED_EMULATOR();
    struct Case {
        const char* type;
        const char* present;  // what eeprom_present stores
        size_t size;          // the .eep file's, 0 where the core has no EEPROM to offer
    } cases[] = {{"eeprom4k", "00000001", 512},
                 {"eeprom16k", "00000002", 2048},
                 {"sram", "00000000", 0},
                 {"none", "00000000", 0}};
    for (const Case& c : cases) {
        std::string dir = scratch_dir(std::string("n64run_type_") + c.type);
        EXPECT_EQ(run_words(eeprom_image(), {"--save-type", c.type, "--save-dir", dir}, 1),
                  std::string("80300100: ") + c.present + "\n")
            << c.type;
        if (c.size == 0) continue;
        std::vector<std::string> names = files_in(dir);
        ASSERT_EQ(names.size(), 1u) << c.type;
        EXPECT_TRUE(save_name(names[0], ".eep")) << names[0];
        EXPECT_EQ(read_file(dir + "/" + names[0]).size(), c.size) << c.type;
    }
}

TEST(N64RunSaves, SramAndTheControllerPakAreKeptInTheirOrders) {
    NEED_EMULATOR();
    std::vector<uint8_t> counting(32);
    for (int i = 0; i < 32; i++) counting[i] = static_cast<uint8_t>(i);
    struct Case {
        const char* program;  // reads record[0..] from its memory, then writes there
        std::vector<std::string> args;
        std::string first, second;  // the words read by a first and a second run
        const char* ext;
        size_t size, offset;
        std::vector<uint8_t> bytes;  // the file's bytes from offset
    } cases[] = {
        // sram.asm: SRAM bytes 0 to 7, then 0x01020304 0x05060708 written.
        {"sram.asm", {"--save-type", "sram"}, "80300100: FFFFFFFF FFFFFFFF\n", "80300100: 01020304 05060708\n",
         ".sra", 32768, 0, {4, 3, 2, 1, 8, 7, 6, 5, 0xFF, 0xFF, 0xFF, 0xFF}},
        // pak.asm: the pak's 32 bytes at 0x7F00, then bytes 0 to 31 written.
        {"pak.asm", {}, "80300100: 00000000 00000000\n", "80300100: 00010203 04050607\n", ".mpk", 131072,
         0x7F00, counting},
    };
    for (const Case& c : cases) {
        std::string image = build_program(c.ext + 1, {c.program});
        std::string dir = scratch_dir(std::string("n64run_keep") + c.ext);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save-dir", dir});
        EXPECT_EQ(run_words(image, args, 2), c.first) << c.program;
        EXPECT_EQ(run_words(image, args, 2), c.second) << c.program;
        std::vector<std::string> names = files_in(dir);
        ASSERT_EQ(names.size(), 1u) << c.program;
        EXPECT_TRUE(save_name(names[0], c.ext)) << names[0];
        std::vector<uint8_t> file = read_file(dir + "/" + names[0]);
        ASSERT_EQ(file.size(), c.size) << c.program;
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + c.offset, file.begin() + c.offset + c.bytes.size()), c.bytes)
            << c.program;
    }
}

TEST(N64RunSaves, AFolderThatCannotBeUsedFailsTheRun) {
    NEED_EMULATOR();
    // /proc takes no files, not even from root: the run goes on, then fails.
    ToolResult r = run({"--save-dir", "/proc", "--until", "0x80300004=1", eeprom_image()});
    EXPECT_EQ(r.status, 1);
    std::string prefix = "n64run: the save file /proc/", suffix = " could not be written\n";
    ASSERT_GT(r.errors.size(), prefix.size() + suffix.size()) << r.errors;
    EXPECT_EQ(r.errors.substr(0, prefix.size()), prefix);
    EXPECT_TRUE(save_name(r.errors.substr(prefix.size(), r.errors.size() - prefix.size() - suffix.size()), ".eep"))
        << r.errors;
    EXPECT_EQ(r.errors.substr(r.errors.size() - suffix.size()), suffix);
    r = run({"--save-dir", "/nonexistent/saves", eeprom_image()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "n64run: the save folder /nonexistent/saves does not exist\n");
}

}  // namespace
