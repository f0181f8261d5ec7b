// The runtime library, run under n64run: scripted buttons as
// controller_read sees them, debug text, the registers a call keeps, and
// screenshots of what the samples and a drawing program show, compared
// pixel for pixel with the pictures in expected/.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

namespace {

const std::string EXPECTED = std::string(TEST_SOURCE_DIR) + "/n64run/expected";

// The words of the --dump lines ("ADDR: WORD ..."), in order; other lines
// (the program's text) are left out.
std::vector<uint32_t> dumped(const std::string& output) {
    std::vector<uint32_t> words;
    std::istringstream lines(output);
    std::string line, token;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        if (!(in >> token) || token.size() != 9 || token.back() != ':') continue;
        while (in >> token) words.push_back(static_cast<uint32_t>(std::stoul(token, nullptr, 16)));
    }
    return words;
}

// press.c records controller 1 after each of 48 frames: record[i] is what
// the program read in frame i + 1.
std::vector<uint32_t> recorded_buttons(const std::vector<std::string>& presses, std::string* errors) {
    static const std::string image = build_program("press", {"press.c", "places.asm"});
    std::vector<std::string> args = presses;
    args.insert(args.end(), {"--until", "0x80300004=1", "--dump", "0x80300100:48", image});
    ToolResult r = run(args);
    *errors = r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    return dumped(r.output);
}

TEST(RuntimeController, ScriptedButtonsArriveAtTheirFrames) {
    NEED_EMULATOR();
    std::string errors;
    std::vector<uint32_t> seen =
        recorded_buttons({"--press", "A@10", "--press", "B,START@20", "--press", "@30"}, &errors);
    ASSERT_EQ(seen.size(), 48u) << errors;
    std::vector<uint32_t> wanted(48, 0);
    for (int frame = 10; frame < 20; frame++) wanted[frame - 1] = 0x80000000;
    for (int frame = 20; frame < 30; frame++) wanted[frame - 1] = 0x50000000;
    EXPECT_EQ(seen, wanted);

    // Without --press no button is held, and a controller answers.
    EXPECT_EQ(recorded_buttons({}, &errors), std::vector<uint32_t>(48, 0)) << errors;
}

TEST(RuntimeController, EveryButtonHasItsBit) {
    NEED_EMULATOR();
    struct Button {
        const char* name;
        uint32_t bit;
    } buttons[] = {{"A", 0x80000000},    {"B", 0x40000000},     {"Z", 0x20000000},     {"START", 0x10000000},
                   {"UP", 0x08000000},   {"DOWN", 0x04000000},  {"LEFT", 0x02000000},  {"RIGHT", 0x01000000},
                   {"L", 0x00200000},    {"R", 0x00100000},     {"CUP", 0x00080000},   {"CDOWN", 0x00040000},
                   {"CLEFT", 0x00020000}, {"CRIGHT", 0x00010000}};
    // Button i is held in frames 2i + 2 and 2i + 3; the last press for a
    // frame counts, so a later --press for the same frame replaces one.
    std::vector<std::string> presses{"--press", "Z@1", "--press", "@1"};
    std::vector<uint32_t> wanted(48, 0);
    uint32_t all = 0;
    for (int i = 0; i < 14; i++) {
        presses.insert(presses.end(), {"--press", std::string(buttons[i].name) + "@" + std::to_string(2 * i + 2)});
        wanted[2 * i + 1] = wanted[2 * i + 2] = buttons[i].bit;
        all |= buttons[i].bit;
    }
    presses.insert(presses.end(), {"--press", "@30", "--press",
                                   "A,B,Z,START,UP,DOWN,LEFT,RIGHT,L,R,CUP,CDOWN,CLEFT,CRIGHT@40"});
    for (int frame = 40; frame <= 48; frame++) wanted[frame - 1] = all;
    std::string errors;
    EXPECT_EQ(recorded_buttons(presses, &errors), wanted) << errors;
}

TEST(RuntimeDebug, TextArrivesOnStdoutInOrder) {
    NEED_EMULATOR();
    std::string image = build_program("text", {"text.c"});
    ToolResult r = run({image});
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string digits, letters;  // 280 digits: more than one 256-byte piece
    while (digits.size() < 280) digits += "0123456789";
    while (letters.size() < 500) letters += "abcdefghij";
    // Line ends of the C-like source are CR LF; they arrive as LF. A line
    // is broken after 500 bytes. The last line, left open by the program,
    // is ended when the run ends.
    EXPECT_EQ(r.output, "one 00000000 FFFFFFFF 1234ABCD\ntwo\nthree\n" + digits + "\n" + letters + "\n" + letters +
                            "\n" + letters.substr(0, 200) + "\nlast, open\n");
    EXPECT_EQ(r.errors, "");
}

TEST(RuntimeCalls, CompiledCallersKeepRegisters16And29) {
    NEED_EMULATOR();
    std::string image = build_program("registers", {"registers.c", "places.asm"});
    ToolResult r = run({"--until", "0x80300004=1", "--dump", "0x80300100:22", image});
    EXPECT_EQ(r.status, 0) << r.errors;
    // Every call came back (through register 31) to its snap; 16 kept the
    // marker, 29 main's stack pointer (the stack starts at 0x803FFFF0, main's
    // frame is 40 bytes).
    std::vector<uint32_t> wanted;
    for (int i = 0; i < 11; i++) wanted.insert(wanted.end(), {0x5EED0016, 0x803FFFC8});
    EXPECT_EQ(dumped(r.output), wanted) << r.output;
    EXPECT_EQ(r.output.substr(0, 10), "x00000007\n");
    EXPECT_EQ(r.errors, "");
}

// Runs image until the word at 0x80300004 (or, for the samples, at
// 0x80300000) is 1 and compares its screenshot with expected/<picture>.
void expect_screen(const std::string& image, const char* done, const std::string& picture) {
    std::string shot = scratch_dir("n64run_shot_" + picture) + "/shot.png";
    ToolResult r = run({"--until", done, "--screenshot", shot, image});
    ASSERT_EQ(r.status, 0) << r.errors;
    Rgb found, wanted;
    ASSERT_TRUE(read_png(shot, &found)) << shot;
    ASSERT_TRUE(read_png(EXPECTED + "/" + picture, &wanted)) << picture;
    EXPECT_EQ(picture_difference(found, wanted), "") << picture;
}

TEST(RuntimeScreen, DrawingMatchesTheExpectedPictureInBothModes) {
    NEED_EMULATOR();
    expect_screen(build_program("draw16", {"draw16.c", "picture.c", "places.asm"}), "0x80300004=1", "draw16.png");
    expect_screen(build_program("draw32", {"draw32.c", "picture.c", "places.asm"}), "0x80300004=1", "draw32.png");
}

TEST(RuntimeScreen, SamplesMatchTheirPictures) {
    NEED_EMULATOR();
    // BARS draws 16-bit pixels, CHECKER 32-bit ones.
    std::string examples = EXAMPLES_DIR;
    expect_screen(build_files("bars", {examples + "/bars.asm", examples + "/pixels.asm"}), "0x80300000=1",
                  "bars.png");
    expect_screen(build_files("checker", {examples + "/compiled/checker.c", examples + "/compiled/video.asm"}),
                  "0x80300000=1", "checker.png");
}

TEST(RuntimeScreen, AMissingScreenshotIsAFailure) {
    NEED_EMULATOR();
    // No picture: the program never sets up the video interface.
    std::string image = build_program("blank", {"idle.c"});
    std::string shot = scratch_dir("n64run_blank") + "/shot.png";
    ToolResult r = run({"--timeout", "0.3", "--screenshot", shot, image});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.errors,
              "n64run: no screenshot: no frame was shown before the run ended\n"
              "n64run: timeout: the run did not end within 0.3 seconds\n");
    EXPECT_FALSE(file_exists(shot));
    // A picture, but a file that cannot be written.
    image = build_program("count", {"count.c", "places.asm"});
    r = run({"--frames", "3", "--screenshot", "/nonexistent/shot.png", image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "n64run: no screenshot: cannot create /nonexistent/shot.png\n");
}

// An output that names an input is refused before the run, the input left
// as it was.
TEST(RuntimeScreen, AnOutputNamingAnInputIsRefused) {
    NEED_EMULATOR();
    std::string image = build_program("count_inputs", {"count.c", "places.asm"});
    std::string map = image.substr(0, image.size() - 4) + ".map";
    const std::vector<uint8_t> image_bytes = read_file(image), map_bytes = read_file(map);
    ASSERT_FALSE(map_bytes.empty());
    // A failed comparison's pictures (title.actual.png, title.diff.png) are
    // outputs as well.
    std::string dir = scratch_dir("count_inputs_pictures");
    std::string title = dir + "/title.png";
    write_file(title, read_file(EXPECTED + "/number.png"));
    write_file(dir + "/title.actual.png", read_file(EXPECTED + "/number.png"));
    struct Case {
        std::vector<std::string> args;
        std::string refused;
    };
    const Case cases[] = {
        {{"--screenshot", image}, image + " would replace the image"},
        {{"--screenshot", map}, map + " would replace the symbol map"},
        {{"--audio", map}, map + " would replace the symbol map"},
        {{"--compare-screen", title, "--screenshot", dir + "/title.actual.png"},
         dir + "/title.actual.png would replace the screenshot"},
        {{"--compare-screen", title, "--audio", dir + "/title.diff.png"},
         dir + "/title.diff.png would replace the audio file"},
        {{"--compare-screen", title, "--compare-screen", dir + "/title.actual.png@2"},
         dir + "/title.actual.png would replace a reference screen"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "3", image});
        ToolResult r = run(args);
        EXPECT_EQ(r.status, 2) << c.refused;
        EXPECT_EQ(r.errors, "n64run: " + c.refused + "; nothing was run\n");
        EXPECT_EQ(read_file(image), image_bytes) << c.refused;
        EXPECT_EQ(read_file(map), map_bytes) << c.refused;
    }
}

TEST(RuntimeNumbers, DrawNumberMatchesThePictureFromBothLanguages) {
    NEED_EMULATOR();
    expect_screen(build_program("number_c", {"number.c", "places.asm"}), "0x80300004=1", "number.png");
    expect_screen(build_program("number_asm", {"number.asm"}), "0x80300004=1", "number.png");
}

TEST(RuntimeController, PressedCountsAButtonOnceAndTheStickIsSigned) {
    NEED_EMULATOR();
    // pressed.c and pressed.asm record controller_pressed in frames 1 to 48
    // at record[0..47], then the stick at record[48..49].
    const std::string images[] = {build_program("pressed_c", {"pressed.c", "places.asm"}),
                                  build_program("pressed_asm", {"pressed.asm"})};
    struct Hold {
        uint32_t frame, buttons;  // the button word held from that frame on
    };
    struct Script {
        std::vector<Hold> presses;
        std::vector<std::string> sticks;  // --stick values
        uint32_t x, y;                    // the stick as controller_stick stores it
    };
    const Script scripts[] = {
        // Held from the start: pressed at the first call. B joins while A is
        // held; A let go and taken again; all let go; START alone. The stick
        // at the ends of its range, the last position given for a frame.
        {{{0, 0x80000000}, {10, 0xC0000000}, {12, 0x40000000}, {14, 0xC0000000}, {16, 0}, {20, 0x10000000}},
         {"5,5@2", "-128,127@30", "-1,-1@30"},
         0xFFFFFFFF,
         0xFFFFFFFF},
        // Held for many frames: once; the same buttons again after a release.
        {{{5, 0x09000000}, {30, 0}, {31, 0x09000000}}, {"-128,127@40"}, 0xFFFFFF80, 127},
        // The stick back at rest.
        {{}, {"100,-50@3", "0,0@20"}, 0, 0},
    };
    const char* names[] = {"A", "B", "START", "UP", "RIGHT"};
    const uint32_t bits[] = {0x80000000, 0x40000000, 0x10000000, 0x08000000, 0x01000000};
    for (const Script& script : scripts) {
        std::vector<std::string> args;
        for (const Hold& p : script.presses) {
            std::string list;
            for (int b = 0; b < 5; b++)
                if (p.buttons & bits[b]) list += std::string(list.empty() ? "" : ",") + names[b];
            args.insert(args.end(), {"--press", list + "@" + std::to_string(p.frame)});
        }
        for (const std::string& stick : script.sticks) args.insert(args.end(), {"--stick", stick});
        // What the program holds in frame f, and what went down since the
        // frame before (before the first call, nothing counts as held).
        auto held = [&](uint32_t f) {
            uint32_t word = 0;
            for (const Hold& p : script.presses)
                if (p.frame <= f) word = p.buttons;
            return word;
        };
        std::vector<uint32_t> wanted;
        for (uint32_t i = 0; i < 48; i++) wanted.push_back(held(i + 1) & ~(i == 0 ? 0 : held(i)));
        wanted.insert(wanted.end(), {script.x, script.y});
        for (const std::string& image : images) {
            std::vector<std::string> a = args;
            a.insert(a.end(), {"--until", "0x80300004=1", "--dump", "0x80300100:50", image});
            ToolResult r = run(a);
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_EQ(dumped(r.output), wanted) << image;
        }
    }
}

TEST(RuntimeScreen, VideoSwapShowsTheFrameJustDrawnByTurns) {
    NEED_EMULATOR();
    // swap.c draws frames 1 to last and swaps after each, then draws one
    // more (all green) into the other buffer and stops without a swap.
    std::string source = read_text(std::string(TEST_SOURCE_DIR) + "/n64run/programs/swap.c");
    for (int last : {4, 5}) {
        std::string text = source;
        text.replace(text.find("last = 5;"), 9, "last = " + std::to_string(last) + ";");
        std::string image = build_source("swap" + std::to_string(last), text);
        std::string hidden = last % 2 ? "0xA01A57FC" : "0xA01257FC";  // the buffer not shown, its last word
        std::string shot = scratch_dir("n64run_swap" + std::to_string(last)) + "/shot.png";
        ToolResult r = run({"--until", "0x80300004=1", "--screenshot", shot, "--dump",
                            "0x80300100:" + std::to_string(last), "--dump", hidden + ":1", image});
        ASSERT_EQ(r.status, 0) << r.errors;
        std::vector<uint32_t> wanted;
        for (int k = 1; k <= last; k++) wanted.push_back(k % 2 ? 0x00100000 : 0x00180000);
        wanted.push_back(0x07C107C1);  // the last pixels of the buffer not shown: green
        EXPECT_EQ(dumped(r.output), wanted) << r.output;
        Rgb found, picture;
        ASSERT_TRUE(read_png(shot, &found));
        ASSERT_TRUE(read_png(EXPECTED + "/swap" + std::to_string(last) + ".png", &picture));
        EXPECT_EQ(picture_difference(found, picture), "") << last;
    }
}

TEST(RuntimeClock, TicksRiseAtHalfTheProcessorClock) {
    NEED_EMULATOR();
    // ticks.c: around 60 frames at record[0..1], around wait_ticks(4687500)
    // at record[2..3].
    ToolResult r = run({"--until", "0x80300004=1", "--dump", "0x80300100:4",
                        build_program("ticks", {"ticks.c", "places.asm"})});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<uint32_t> t = dumped(r.output);
    ASSERT_EQ(t.size(), 4u);
    // 60 frames are a second: 46,875,000 ticks, within 10 %.
    EXPECT_NEAR(static_cast<double>(t[1] - t[0]), 46875000.0, 4687500.0);
    EXPECT_GE(t[3] - t[2], 4687500u);
    EXPECT_LT(t[3] - t[2], 4687500u + 10000);
}

TEST(RuntimeCalls, ClockEepromAndSoundFromAssembly) {
    NEED_EMULATOR();
    std::string wav = scratch_dir("n64run_calls") + "/calls.wav";
    ToolResult r = run({"--until", "0x80300004=1", "--dump", "0x80300100:7", "--audio", wav,
                        build_program("calls", {"calls.asm"})});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<uint32_t> w = dumped(r.output);
    ASSERT_EQ(w.size(), 7u);
    EXPECT_GE(w[1] - w[0], 4687500u);
    EXPECT_LT(w[1] - w[0], 4687500u + 10000);
    // A 4 Kbit EEPROM; block 5 as written; room in the FIFO, and the buffer queued.
    EXPECT_EQ(std::vector<uint32_t>(w.begin() + 2, w.end()),
              (std::vector<uint32_t>{1, 0x11223344, 0x55667788, 1, 1}));
    Wave wave;
    ASSERT_TRUE(read_wave(wav, &wave));
    EXPECT_EQ(wave.rate, 22047u);
    std::vector<int16_t> tone;
    for (int i = 0; i < 200; i++) tone.insert(tone.end(), 2, (i / 24) % 2 ? -1000 : 1000);
    EXPECT_EQ(wave.samples, tone);
}

}  // namespace
