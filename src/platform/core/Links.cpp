#include "platform/core/Links.h"

namespace bp {

bool Links::open(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of(" \n\r\t") != std::string::npos) return false;
    last_ = url;
    return opener_ ? opener_(url) : true;
}

}  // namespace bp
