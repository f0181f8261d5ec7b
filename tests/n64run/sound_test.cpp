// Sound under n64run: the WAV file --audio writes holds exactly the
// buffers the program played, at the rate it set; the runtime's audio
// procedures queue buffers and make tones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "tool_run.h"

namespace {

struct Wave {
    uint32_t rate = 0;
    std::vector<int16_t> samples;  // left, right, ...
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | b[at + i];
    return v;
}

// Reads the canonical 44-byte-header WAV n64run writes, checking every
// header field; false when any is not 16-bit stereo PCM.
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
}

}  // namespace
