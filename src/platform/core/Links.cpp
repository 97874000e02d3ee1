#include "platform/core/Links.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/ScriptValues.h"

namespace bp {

namespace {

// An http(s) address the opener may be handed: printable ASCII only (no spaces, no
// control characters an opener or a terminal might read as something else), and a host
// of letters, digits, dots and hyphens (or an [IPv6] address) with an optional port. The
// game's own links are of this kind; anything else is refused rather than guessed at.
bool webAddress(const std::string& url, std::string& why) {
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch >= 0x7f) return (why = "not a web address (a space, control or non-ASCII character)"), false;
    // Schemes are case-blind; the opener gets the address as it was written.
    std::string scheme = url.substr(0, std::min<std::size_t>(url.size(), 8));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    std::size_t at = 0;
    if (scheme.rfind("https://", 0) == 0) at = 8;
    else if (scheme.rfind("http://", 0) == 0) at = 7;
    else return (why = "not a web address (only http and https are opened)"), false;
    const std::size_t end = std::min(url.find_first_of("/?#", at), url.size());
    const std::string authority = url.substr(at, end - at);
    std::string host = authority, port;
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos || close == 1) return (why = "not a web address (a bad IPv6 host)"), false;
        for (char ch : authority.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != ':' && ch != '.')
                return (why = "not a web address (a bad IPv6 host)"), false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return (why = "not a web address (a bad host)"), false;
            port = authority.substr(close + 2);
            if (port.empty()) return (why = "not a web address (an empty port)"), false;
        }
    } else {
        if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return (why = "not a web address (an empty port)"), false;
        }
        if (host.empty()) return (why = "not a web address (no host)"), false;
        for (char ch : host)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-')
                return (why = "not a web address (a host may hold only letters, digits, dots and hyphens)"), false;
        if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string::npos)
            return (why = "not a web address (a bad host)"), false;
    }
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) == 0 ||
            std::stoi(port) > 65535)
            return (why = "not a web address (a bad port)"), false;
    }
    return true;
}

}  // namespace

bool Links::open(const std::string& url) {
    if (std::string why; !webAddress(url, why)) return fail(url, why);
    last_ = url;
    if (!opener_) return true;
    std::string why;
    if (opener_(url, why)) return true;
    return fail(url, why.empty() ? "no browser took it" : std::move(why));
}

bool Links::fail(const std::string& url, std::string why) {
    if (log_) log_->warning("link: could not open " + url + ": " + why);
    ++failures_;
    lastFailure_ = Failure{url, std::move(why)};
    return false;
}

void Links::publishScriptValues(ScriptValues& values) {
    values.add("links.last", [this](std::string_view, Value& out, std::string&) {
        out = last_ ? Value(*last_) : Value();
        return true;
    });
}

}  // namespace bp
