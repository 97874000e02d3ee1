/*
 * Checks a web address, remembers it and passes it to the installed opener.
 */
#include "platform/core/Links.h"

#include "platform/core/ScriptValues.h"

namespace bp {

bool Links::open(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Whitespace anywhere refuses the address, leaving last_ unchanged.
    if (!web || url.find_first_of(" \n\r\t") != std::string::npos) return false;
    last_ = url;
    // Without an opener, an accepted address still counts as handed on.
    return opener_ ? opener_(url) : true;
}

void Links::publishScriptValues(ScriptValues& values) {
    values.add("links.last", [this](std::string_view, Value& out, std::string&) {
        out = last_ ? Value(*last_) : Value();
        return true;
    });
}

}  // namespace bp
