// Which addresses the link service hands to the system browser's opener. Links come
// from scene files, saved values and scripts, so anything that is not plainly a web
// address with a host is refused before any opener sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Links.h"

namespace bp {
namespace {

TEST(Links, OnlyPlainWebAddressesWithAHostReachTheOpener) {
    struct Case { std::string url; bool opened; };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.halvorne.brightpath", true},
        {"http://example.org", true},
        {"https://example.org:8443/a/b?c=d#e", true},
        {"https://[2001:db8::1]:443/", true},
        {"https://xn--bcher-kva.example/", true},
        // An empty host once reached the opener.
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http://?q=1", false},
        {"https://:443/", false},
        // Control characters, spaces and bytes beyond ASCII, anywhere in the address.
        {"https://example.org/\x01", false},
        {"https://example.org/a\nb", false},
        {"https://example.org/\x7f", false},
        {std::string("https://example.org/\0x", 21), false},
        {"https://example.org/a b", false},
        {"https://example.org/\t", false},
        {"https://exa\xc3\xa9mple.org/", false},
        {"https://example.org\r\n", false},
        // Hosts that are no host names, and ports that are no ports.
        {"https://user:pass@example.org/", false},
        {"https://exa_mple.org/", false},
        {"https://.example.org/", false},
        {"https://example..org/", false},
        {"https://-rf/", false},
        {"https://example.org:/", false},
        {"https://example.org:0/", false},
        {"https://example.org:65536/", false},
        {"https://example.org:99999999999999999999/", false},
        {"https://[zz::1]/", false},
        {"https://[]/", false},
        {"https://[::1/", false},
        // Other schemes start other programs.
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        // The scheme is case-blind, as web addresses are.
        {"HTTPS://example.org/", true},
        {"Http://example.org/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<std::string> handed;
        Links links;
        links.setOpener([&](const std::string& url, std::string&) {
            handed.push_back(url);
            return true;
        });
        EXPECT_EQ(links.open(c.url), c.opened);
        EXPECT_EQ(handed.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(links.failures(), c.opened ? 0u : 1u);
        if (!c.opened) {
            EXPECT_EQ(links.lastFailure().why.rfind("not a web address", 0), 0u) << links.lastFailure().why;
            EXPECT_FALSE(links.last()) << "a refused address is not the last one opened";
        }
    }
}

}  // namespace
}  // namespace bp
