// ScenarioDriver: plays a scenario script (one command a line) against a live
// engine: loads scenes, runs frames at a fixed duration, sets and reads fields
// and operations through the type registry, and checks expectations. Its closing
// line is "N passed, M failed"; run() returns 0 when every expectation held, 1
// when one failed, and 2 when the script itself is wrong (a scenario file that checks
// nothing included).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/FrameClock.h"

namespace bp {

class Engine;

class ScenarioDriver {
public:
    ScenarioDriver(Engine& engine, std::ostream& out, std::ostream& err);
    ~ScenarioDriver();

    // A file is a scenario of its own: one with no expectation (nor a screenshot) is an
    // error. Text is also run as a step of a bigger run (a soak's set-up), which may
    // check nothing.
    int runFile(const std::string& path);
    int runText(const std::string& text, const std::string& fileName);

    // How one frame is run: by default engine.runFrame(dt); with a window, the app
    // pumps its events and shows the picture around it.
    void setFrameRunner(std::function<void(float)> runner) { frameRunner_ = std::move(runner); }

    // The frame durations: 1/60 s by default; the command line's --fps and
    // --frame-jitter come in here, and the script's `dt`, `fps` and `frame-jitter`
    // change them as it goes.
    void setFrameClock(const FrameClock& clock) { clock_ = clock; }

    // Writes the window's last frame to a PNG (`screenshot FILE`); scripts run
    // headless have none and the command is an error there.
    void setScreenshotTaker(std::function<bool(const std::string&, std::string&)> taker) {
        screenshotTaker_ = std::move(taker);
    }

    // The most frames one `frames` line runs, and `--frames` too: a day at 60 frames
    // a second, longer than any scenario or soak.
    static constexpr long kMostFrames = 86400L * 60;

    // The usage line of every command, in the order of the command table.
    static std::vector<std::string> usages();

    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    struct Impl;
    // `scenarioFile`: the text is a scenario played on its own, which must check something.
    int run(const std::string& text, const std::string& fileName, bool scenarioFile);
    Engine& engine_;
    std::ostream& out_;
    std::ostream& err_;
    std::function<void(float)> frameRunner_;
    FrameClock clock_;
    std::function<bool(const std::string&, std::string&)> screenshotTaker_;
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace bp
