// Links: hands web addresses to the system browser. Only http and https
// addresses are opened; the platform layer installs the opener (SDL's URL opener
// in a window), and headless runs only remember the last address.
//
// A link that goes nowhere is never silent: an address refused here, or one the
// opener could not hand to any browser (none installed, none that starts), is
// written to the log with the reason and counted as a failure, which the UI shows
// the player (UiSystem's notice).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bp {

class Log;
class ScriptValues;

class Links {
public:
    // Opens `url`; on failure returns false and says why in `why`.
    using Opener = std::function<bool(const std::string& url, std::string& why)>;

    struct Failure {
        std::string url;
        std::string why;
    };

    void setOpener(Opener opener) { opener_ = std::move(opener); }
    bool hasOpener() const { return static_cast<bool>(opener_); }
    // An opener that hears only later whether the page opened (a helper program
    // that exits once a browser has it, or gives up) also installs a poll; the engine
    // calls poll() at the start of every frame, and the poll reports what went wrong
    // through reportFailure.
    using Poll = std::function<void(Links& links)>;
    void setPoll(Poll poll) { poll_ = std::move(poll); }
    void poll() {
        if (poll_) poll_(*this);
    }
    void reportFailure(const std::string& url, std::string why) { fail(url, std::move(why)); }
    // Where failures are written; null writes none (a Links of its own in a test).
    void setLog(Log* log) { log_ = log; }
    // Returns whether the address was handed on; an address that is not http(s) with
    // a host, or holds a space, a control or a non-ASCII character, is refused, so a
    // scene or saved value cannot start other programs or smuggle words to the opener.
    bool open(const std::string& url);
    const std::optional<std::string>& last() const { return last_; }

    // Failures so far (a count that only grows) and the last one.
    std::uint32_t failures() const { return failures_; }
    const Failure& lastFailure() const { return lastFailure_; }

    // Makes "links.last" readable by scripts: the last address handed on, null if none.
    void publishScriptValues(ScriptValues& values);

private:
    bool fail(const std::string& url, std::string why);

    Opener opener_;
    Poll poll_;
    Log* log_ = nullptr;
    std::optional<std::string> last_;
    std::uint32_t failures_ = 0;
    Failure lastFailure_;
};

}  // namespace bp
