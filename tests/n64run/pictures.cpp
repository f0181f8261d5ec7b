#include "pictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "emulator_run.h"
#include "tool_run.h"

namespace {

const std::string PROGRAMS = std::string(TEST_SOURCE_DIR) + "/n64run/programs";
const std::vector<std::string> TOOLS = {"karvel", "mixor", "vantor", "sumtik", "START.V64"};

bool step(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
    ToolResult r = run_tool(tool_path(tool), args, dir);
    EXPECT_EQ(r.status, 0) << tool << ":\n" << r.output;
    return r.status == 0;
}

std::string link(const std::string& dir, const std::vector<std::string>& files) {
    std::vector<std::string> objects;
    for (size_t i = 0; i < files.size(); i++) {
        const std::string& f = files[i];
        std::string obj = "P";
        obj += std::to_string(i) + ".OBJ";
        bool c = f.size() > 2 && f.compare(f.size() - 2, 2, ".c") == 0;
        if (!step(c ? "karvel" : "mixor", {f, obj}, dir)) return "";
        objects.push_back(obj);
    }
    for (const std::string& o : runtime_objects()) objects.push_back(o);
    // With the map beside the image, where n64run looks for names.
    objects.insert(objects.begin(), {"--map", "P0.map"});
    if (!step("vantor", objects, dir)) return "";
    if (!step("sumtik", {"P0.V64"}, dir)) return "";
    return dir + "/P0.V64";
}

// Each test process builds its images in a folder of its own.
std::string test_dir(const std::string& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return scratch_dir("n64run_" + std::string(test ? test->name() : "") + "_" + name);
}

}  // namespace

ToolResult run(const std::vector<std::string>& args) { return run_tool(n64run_path(), args, "", true); }

std::string build_files(const std::string& name, const std::vector<std::string>& paths) {
    return link(test_dir(name), paths);
}

std::string build_program(const std::string& name, const std::vector<std::string>& sources) {
    std::vector<std::string> files;
    for (const std::string& s : sources) files.push_back(PROGRAMS + "/" + s);
    return build_files(name, files);
}

std::string build_source(const std::string& name, const std::string& c_text) {
    std::string dir = test_dir(name);
    write_text(dir + "/main.c", c_text);
    return link(dir, {"main.c", PROGRAMS + "/places.asm"});
}

bool can_run(std::string* why) {
    if (!tools_built(TOOLS)) *why = "karvel, mixor, vantor, sumtik or START.V64 has not been built";
    else if (runtime_objects().empty()) *why = "the runtime library has not been built";
    else if (!emulator_available()) *why = "n64run or the mupen64plus core is not available";
    else return true;
    return false;
}

bool read_png(const std::string& path, Rgb* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = image.width;
    picture->height = image.height;
    picture->pixels.assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

std::string picture_difference(const Rgb& found, const Rgb& wanted) {
    char text[160];
    if (found.width != wanted.width || found.height != wanted.height) {
        snprintf(text, sizeof text, "size %ux%u, wanted %ux%u", found.width, found.height, wanted.width,
                 wanted.height);
        return text;
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < found.pixels.size(); i += 3)
        if (found.pixels[i] != wanted.pixels[i] || found.pixels[i + 1] != wanted.pixels[i + 1] ||
            found.pixels[i + 2] != wanted.pixels[i + 2])
            if (differing++ == 0) first = i;
    if (differing == 0) return "";
    size_t p = first / 3;
    snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu, %zu): %02X%02X%02X, wanted %02X%02X%02X",
             differing, p % found.width, p / found.width, found.pixels[first], found.pixels[first + 1],
             found.pixels[first + 2], wanted.pixels[first], wanted.pixels[first + 1], wanted.pixels[first + 2]);
    return text;
}

namespace {

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | b[at + i];
    return v;
}

}  // namespace

bool read_wave(const std::string& path, Wave* wave) {
    std::vector<uint8_t> b = read_file(path);
    if (b.size() < 44) return false;
    std::string text(b.begin(), b.begin() + 44);
    uint32_t data = le(b, 40, 4);
    if (text.substr(0, 4) != "RIFF" || le(b, 4, 4) != 36 + data || text.substr(8, 8) != "WAVEfmt " ||
        le(b, 16, 4) != 16 || le(b, 20, 2) != 1 || le(b, 22, 2) != 2 || le(b, 28, 4) != le(b, 24, 4) * 4 ||
        le(b, 32, 2) != 4 || le(b, 34, 2) != 16 || text.substr(36, 4) != "data" || b.size() != 44 + data)
        return false;
    wave->rate = le(b, 24, 4);
    for (size_t i = 44; i < b.size(); i += 2) wave->samples.push_back(static_cast<int16_t>(le(b, i, 2)));
    return true;
}
