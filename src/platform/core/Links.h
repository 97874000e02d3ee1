// Links: hands web addresses to the system browser. Only http and https
// addresses are opened; the platform layer installs the opener (SDL's URL
// opener in a window), and headless runs only remember the last address.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bp {

class ScriptValues;

class Links {
public:
    using Opener = std::function<bool(const std::string& url)>;

    void setOpener(Opener opener) { opener_ = std::move(opener); }
    bool hasOpener() const { return static_cast<bool>(opener_); }
    // Returns whether the address was handed on; an address that is not http(s)
    // is refused, so a scene or saved value cannot start other programs.
    bool open(const std::string& url);
    const std::optional<std::string>& last() const { return last_; }

    // Makes "links.last" readable by scripts: the last address handed on, null if none.
    void publishScriptValues(ScriptValues& values);

private:
    Opener opener_;
    std::optional<std::string> last_;
};

}  // namespace bp
