#include "platform/core/Links.h"

#include "platform/core/Log.h"
#include "platform/core/ScriptValues.h"

namespace bp {

bool Links::open(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of(" \n\r\t") != std::string::npos) return fail(url, "not a web address");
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
