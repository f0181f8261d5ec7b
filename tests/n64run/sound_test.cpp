// Sound under n64run: the WAV file --audio writes holds exactly the
// buffers the program played, at the rate it set; the runtime's audio
// procedures queue buffers and make tones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "tool_run.h"

namespace {

TEST(N64RunAudio, TheWaveHoldsEveryBufferPlayedSampleForSample) {
    NEED_EMULATOR();
    std::string image = build_program("sound", {"sound.c", "places.asm"});
    std::string wav = scratch_dir("n64run_sound") + "/sound.wav";
    ToolResult r = run({"--until", "0x80300004=1", "--audio", wav, image});
    ASSERT_EQ(r.status, 0) << r.errors;
    Wave w;
    ASSERT_TRUE(read_wave(wav, &w));
    // audio_init(22050): the divider nearest to the NTSC clock's 48,681,812
    // Hz over 22050 is 2208.
    EXPECT_EQ(w.rate, 22047u);
    std::vector<int16_t> wanted;
    for (int k = 0; k < 8; k++)
        for (int i = 0; i < 1000; i++) wanted.insert(wanted.end(), {static_cast<int16_t>(k), static_cast<int16_t>(i)});
    EXPECT_EQ(w.samples, wanted);

    // Stopped while buffers play: the file holds the buffers that had begun,
    // each whole, in order, and not those still waiting.
    r = run({"--frames", "8", "--audio", wav, image});
    ASSERT_EQ(r.status, 0) << r.errors;
    Wave cut;
    ASSERT_TRUE(read_wave(wav, &cut));
    size_t buffers = cut.samples.size() / 2000;
    EXPECT_EQ(cut.samples.size() % 2000, 0u);
    EXPECT_GE(buffers, 1u);
    EXPECT_LT(buffers, 8u);
    EXPECT_EQ(cut.samples, std::vector<int16_t>(wanted.begin(), wanted.begin() + static_cast<long>(buffers) * 2000));
}

TEST(N64RunAudio, ToneMakesASquareWaveAndAudioPlayQueuesTwo) {
    NEED_EMULATOR();
    std::string image = build_program("tone", {"tone.c", "places.asm"});
    std::string wav = scratch_dir("n64run_tone") + "/tone.wav";
    ToolResult r = run({"--until", "0x80300004=1", "--audio", wav, "--dump", "0x80300100:2", image});
    ASSERT_EQ(r.status, 0) << r.errors;
    // audio_free said there was room; the second buffer fitted behind the first.
    EXPECT_EQ(r.output, "80300100: 00000001 00000001\n");
    Wave w;
    ASSERT_TRUE(read_wave(wav, &w));
    // 441 Hz at 22047 Hz: half a period is 22047 / 882 = 24 samples.
    std::vector<int16_t> wanted;
    for (int i = 0; i < 1000; i++) {
        int16_t v = (i / 24) % 2 == 0 ? 8000 : -8000;
        wanted.insert(wanted.end(), {v, v});
    }
    wanted.resize(wanted.size() + 400, 0);  // then 200 samples of silence
    EXPECT_EQ(w.samples, wanted);
}

TEST(N64RunAudio, ARateChangeOrAnUnwritableFileFailsTheRun) {
    NEED_EMULATOR();
    std::string image = build_program("rates", {"rates.c", "places.asm"});
    std::string dir = scratch_dir("n64run_rates");
    // The same rate set again is no change; 32000 Hz is (divider 1521).
    ToolResult r = run({"--until", "0x80300004=1", "--audio", dir + "/rates.wav", image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "n64run: no audio: the program changed the sample rate from 22047 Hz to 32006 Hz; " + dir +
                            "/rates.wav was not written\n");
    EXPECT_FALSE(file_exists(dir + "/rates.wav"));

    // A program that plays nothing gives a WAV of no samples; a file that
    // cannot be created fails the run.
    image = build_program("count", {"count.c", "places.asm"});
    r = run({"--frames", "3", "--audio", dir + "/none.wav", image});
    EXPECT_EQ(r.status, 0) << r.errors;
    Wave w;
    ASSERT_TRUE(read_wave(dir + "/none.wav", &w));
    EXPECT_EQ(w.samples.size(), 0u);
    r = run({"--frames", "3", "--audio", "/nonexistent/a.wav", image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "n64run: no audio: cannot create /nonexistent/a.wav\n");

    // Naming the image is refused before the run; the image stays.
    std::vector<uint8_t> before = read_file(image);
    r = run({"--frames", "3", "--audio", image, image});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "n64run: " + image + " would replace the image; nothing was run\n");
    EXPECT_EQ(read_file(image), before);
    r = run({"--frames", "3", "--audio", dir + "/x.png", "--screenshot", dir + "/x.png", image});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "n64run: " + dir + "/x.png would replace the screenshot; nothing was run\n");
}

}  // namespace
