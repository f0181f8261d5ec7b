// The sample game, examples/compiled/catch.c with its assembly helper,
// played by scripted presses in its self-test mode: the score it reaches,
// its last screen, the sounds of its events and the best score kept in
// the EEPROM from one run to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "tool_run.h"

namespace {

const std::string EXAMPLES = EXAMPLES_DIR;

// The run's stdout without the screenshot's digest line at its end.
std::string game_text(const std::string& output) {
    size_t at = output.rfind("screenshot ");
    return at == std::string::npos ? output : output.substr(0, at);
}

// n samples of the runtime's tone at 22,047 Hz, volume 6000, both channels.
std::vector<int16_t> tone(int n, int half_period) {
    std::vector<int16_t> samples;
    for (int i = 0; i < n; i++) samples.insert(samples.end(), 2, (i / half_period) % 2 ? -6000 : 6000);
    return samples;
}

TEST(GameSample, AScriptedGameScoresItsSoundsAndKeepsTheBest) {
    NEED_EMULATOR();
    std::string image = build_files("catch", {EXAMPLES + "/compiled/catch.c", EXAMPLES + "/compiled/sounds.asm"});
    std::string dir = scratch_dir("n64run_catch");
    // Z at power-on: the self-test mode. The balls fall in lanes 2, 0, 3, 1;
    // the paddle starts in lane 2, goes two lanes left for the second ball
    // and three right for the third, and stays there for the fourth.
    std::vector<std::string> play = {"--frames", "400", "--press", "Z@0", "--press", "START@5", "--press", "@7",
                                     "--save-dir", dir};
    std::vector<std::string> three = play;
    for (const char* p : {"LEFT@50", "@52", "LEFT@54", "@56", "RIGHT@85", "@87", "RIGHT@89", "@91", "RIGHT@93", "@95"})
        three.insert(three.end(), {"--press", p});
    three.insert(three.end(), {"--audio", dir + "/game.wav", "--screenshot", dir + "/game.png", image});
    ToolResult r = run(three);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(game_text(r.output),
              "best 00000000\ncatch 00000001\ncatch 00000002\ncatch 00000003\nmiss\n"
              "score 00000003 best 00000003\n");
    Rgb found, wanted;
    ASSERT_TRUE(read_png(dir + "/game.png", &found));
    ASSERT_TRUE(read_png(std::string(TEST_SOURCE_DIR) + "/n64run/expected/catch.png", &wanted));
    EXPECT_EQ(picture_difference(found, wanted), "");
    // Three catches (2000 samples of 880 Hz: half periods of 22047 / 1760 =
    // 12 samples) and the miss (6000 of 220 Hz: 50), back to back: the
    // audio interface plays nothing between them.
    Wave wave;
    ASSERT_TRUE(read_wave(dir + "/game.wav", &wave));
    EXPECT_EQ(wave.rate, 22047u);
    std::vector<int16_t> sounds;
    for (int i = 0; i < 3; i++) {
        std::vector<int16_t> beep = tone(2000, 12);
        sounds.insert(sounds.end(), beep.begin(), beep.end());
    }
    std::vector<int16_t> buzz = tone(6000, 50);
    sounds.insert(sounds.end(), buzz.begin(), buzz.end());
    EXPECT_EQ(wave.samples, sounds);

    // A second run in the same folder starts with the best of the first
    // and keeps it after a game of one.
    play.push_back(image);
    r = run(play);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "best 00000003\ncatch 00000001\nmiss\nscore 00000001 best 00000003\n");
    // Without the folder the EEPROM starts empty.
    play.erase(play.end() - 3, play.end() - 1);
    r = run(play);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "best 00000000\ncatch 00000001\nmiss\nscore 00000001 best 00000001\n");
}

}  // namespace
