#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/core/Links.h"
#include "platform/services/SystemBrowser.h"

namespace bp::test {
namespace {

#if defined(__linux__) && !defined(__ANDROID__)

// Polls as the frames would until `done` or a few seconds of real time have gone:
// the helper is a real program that exits when it exits.
template <class Done>
void pollUntil(Links& links, Done done, std::chrono::milliseconds most = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (!done() && std::chrono::steady_clock::now() < until) {
        links.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The helper stands for xdg-open: `false` is one that found no browser, `true` one
// that handed the page on.
TEST(SystemBrowser, AHandlerThatGivesUpIsReportedAndOneThatOpensIsNot) {
    Links failing, opening;
    installSystemBrowser(failing, "false");
    installSystemBrowser(opening, "true");
    EXPECT_TRUE(failing.open("https://example.org/a")) << "handed on: the verdict comes later";
    EXPECT_TRUE(opening.open("https://example.org/b"));
    EXPECT_EQ(failing.failures(), 0u) << "the game does not wait for it";
    pollUntil(failing, [&] { return failing.failures() > 0; });
    ASSERT_EQ(failing.failures(), 1u);
    EXPECT_EQ(failing.lastFailure().url, "https://example.org/a");
    EXPECT_NE(failing.lastFailure().why.find("false exited with 1"), std::string::npos) << failing.lastFailure().why;
    // `true` is done in a moment; half a second of polls sees its exit.
    pollUntil(opening, [] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(opening.failures(), 0u);
    failing.poll();
    EXPECT_EQ(failing.failures(), 1u) << "one exit, one report";
}

TEST(SystemBrowser, AHandlerThatIsNotThereFailsAtOnce) {
    Links links;
    installSystemBrowser(links, "brightpath-no-such-url-handler");
    EXPECT_FALSE(links.open("https://example.org/"));
    ASSERT_EQ(links.failures(), 1u);
    EXPECT_NE(links.lastFailure().why.find("could not be started"), std::string::npos) << links.lastFailure().why;
}

#endif

}  // namespace
}  // namespace bp::test
