/*
 * Pins down how parseCommandLine turns a list of words into settings, and which combinations it
 * refuses. The words are passed without a program name, and the result tests false when the line
 * is refused, with the reason left in the error string. The first test walks through accepted
 * lines and the defaults behind them; the second is a table of refused lines, each paired with a
 * piece of its message. Several rules show only when both are read together, since an option
 * accepted in one test is refused in the other for want of a companion or for being out of range.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace bp {
namespace {

TEST(CommandLine, GoodLinesParse) {
    std::string error;
    auto cl = parseCommandLine({"--headless", "--scene", "GamePlay", "--prefs", "/tmp/p.json", "--seed", "7", "--frames", "60"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->scene, "GamePlay");
    EXPECT_EQ(cl->prefsPath, "/tmp/p.json");
    EXPECT_EQ(cl->seed, 7u);
    EXPECT_EQ(cl->frames, 60);
    // An empty line is valid and yields the defaults, so starting with no options leads to the
    // MainMenu scene.
    cl = parseCommandLine({}, error);
    ASSERT_TRUE(cl);
    EXPECT_EQ(cl->scene, "MainMenu");
    EXPECT_FALSE(cl->frames);
    EXPECT_EQ(cl->windowWidth, 1280);
    EXPECT_EQ(cl->windowHeight, 720);
    // The width equals the default here, so only the height, 480 instead of 720, proves that the
    // value was read.
    cl = parseCommandLine({"--window-size", "1280x480"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->windowWidth, 1280);
    EXPECT_EQ(cl->windowHeight, 480);
    cl = parseCommandLine({"--autoplay", "all", "--seed", "3"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->autoplayAll);
    // 0 is accepted although the refusal text speaks of levels 1 to 10, while -1 and 11 are
    // refused. It must stay distinct from "all", hence the check that autoplayAll is off.
    cl = parseCommandLine({"--autoplay", "0", "--window"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->autoplay, 0);
    EXPECT_FALSE(cl->autoplayAll);
    EXPECT_TRUE(cl->window);
    EXPECT_FALSE(cl->showFps);
    // The option needs no companion and may come before or after the others.
    for (const auto& line : std::vector<std::vector<std::string>>{{"--show-fps"}, {"--show-fps", "--autoplay", "1"},
                                                                    {"--script", "a.bps", "--show-fps"}}) {
        cl = parseCommandLine(line, error);
        ASSERT_TRUE(cl) << error;
        EXPECT_TRUE(cl->showFps) << line.front();
    }
    // 5184000 is the largest count accepted; the table below refuses 5184001.
    cl = parseCommandLine({"--frames", "5184000", "--fullscreen"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->frames, 5184000);
    EXPECT_TRUE(cl->fullscreen);
    // The --window makes this line legal: --script with --fullscreen alone is refused below.
    cl = parseCommandLine({"--script", "a.bps", "--window", "--fullscreen"}, error);
    ASSERT_TRUE(cl) << error;
    // The frame rate of runs at a set rate, and their uneven frames.
    cl = parseCommandLine({"--autoplay", "3", "--fps", "144", "--frame-jitter"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_DOUBLE_EQ(cl->fps, 144.0);
    // The rate alone cannot tell an explicit 60 from the default 60, so a separate flag records
    // that --fps was on the line.
    EXPECT_TRUE(cl->fpsGiven);
    EXPECT_TRUE(cl->frameJitter);
    // Fractions are allowed, and the value has to be kept as a double: 29.97 rounded to a float
    // would fail this comparison.
    cl = parseCommandLine({"--fps", "29.97"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_DOUBLE_EQ(cl->fps, 29.97);
    EXPECT_FALSE(cl->frameJitter);
    cl = parseCommandLine({}, error);
    EXPECT_DOUBLE_EQ(cl->fps, 60.0);
    EXPECT_FALSE(cl->fpsGiven);
}

TEST(CommandLine, BadLinesAreRefusedWithAReason) {
    struct Case { std::vector<std::string> args; const char* message; };
    // A word that looks like an option is not swallowed as a value, so "--scene --headless"
    // reports a missing scene name, yet "--frames -1" does read -1 and refuses it as a number. A
    // seed too large is refused rather than wrapped, and "--help -h" counts as one option given
    // twice.
    const Case cases[] = {
        {{"--fly"}, "unknown option \"--fly\""},
        {{"--frames"}, "--frames needs"},
        {{"--frames", "ten"}, "--frames takes a whole number"},
        {{"--frames", "-1"}, "--frames takes a whole number"},
        {{"--seed", "1.5"}, "--seed takes a whole number"},
        {{"--seed", "99999999999"}, "--seed takes a whole number"},
        {{"--scene", "../etc/passwd"}, "--scene takes a plain scene name"},
        {{"--scene", "--headless"}, "--scene needs"},
        {{"--window"}, "--window goes with --script"},
        {{"--script", "a.bps", "--window", "--headless"}, "exclude each other"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--screenshot", "a.png", "--frames", "3", "--headless"}, "--screenshot needs"},
        {{"--ads", "sometimes"}, "--ads takes online or offline"},
        {{"--window-size"}, "--window-size needs"},
        {{"--window-size", "1280"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "1280x"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "x480"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "1280*480"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "-1280x480"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "1280x480x2"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "100x100"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "99999x480"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--autoplay"}, "--autoplay needs"},
        {{"--autoplay", "11"}, "--autoplay takes a level from 1 to 10"},
        {{"--autoplay", "-1"}, "--autoplay takes a level"},
        {{"--autoplay", "some"}, "--autoplay takes a level"},
        {{"--autoplay", "3", "--script", "a.bps"}, "--autoplay and --script exclude each other"},
        {{"--autoplay", "3", "--frames", "10"}, "--autoplay and --frames exclude each other"},
        {{"--autoplay", "all", "--scene", "MainMenu"}, "--autoplay and --scene exclude each other"},
        {{"--autoplay", "3", "--window", "--headless"}, "exclude each other"},
        // Each of these once started the game, or ran with one of two values.
        {{"--script", ""}, "--script needs a script file, not an empty word"},
        {{"--screenshot", "", "--frames", "3"}, "--screenshot needs a PNG file path, not an empty word"},
        {{"--scene", ""}, "--scene needs a scene name, not an empty word"},
        {{"--seed", "1", "--seed", "2"}, "--seed is given more than once"},
        {{"--frames", "3", "--headless", "--frames", "4"}, "--frames is given more than once"},
        {{"--headless", "--headless"}, "--headless is given more than once"},
        {{"--help", "-h"}, "--help is given more than once"},
        {{"--script", "a.bps", "--script", "b.bps"}, "--script is given more than once"},
        {{"--frames", "9223372036854775807"}, "--frames takes a whole number of frames from 0 to 5184000"},
        {{"--frames", "5184001"}, "--frames takes a whole number of frames from 0 to 5184000"},
        {{"--fullscreen", "--headless"}, "--fullscreen and --headless exclude each other"},
        {{"--headless", "--fullscreen", "--frames", "2"}, "--fullscreen and --headless exclude each other"},
        {{"--fullscreen", "--script", "a.bps"}, "--fullscreen goes with a window"},
        {{"--fullscreen", "--autoplay", "1"}, "--fullscreen goes with a window"},
        {{"--fps"}, "--fps needs"},
        {{"--fps", "9"}, "--fps takes a number of frames a second from 10 to 1000"},
        {{"--fps", "1001"}, "--fps takes a number of frames a second from 10 to 1000"},
        {{"--fps", "sixty"}, "--fps takes a number of frames a second"},
        {{"--fps", "nan"}, "--fps takes a number of frames a second"},
        {{"--frame-jitter"}, "--frame-jitter goes with --frames, --script or --autoplay"},
        {{"--headless", "--frame-jitter"}, "--frame-jitter goes with --frames, --script or --autoplay"},
    };
    for (const Case& c : cases) {
        // Declared afresh for each row, so text left by an earlier refusal cannot satisfy this
        // one.
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, error));
        // The expected text may sit anywhere in the message, so a row can quote just the part that
        // matters, and rewording the rest breaks nothing.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace bp
