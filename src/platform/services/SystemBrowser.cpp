#include "platform/services/SystemBrowser.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#elif defined(__linux__) && !defined(__ANDROID__)
#define BP_XDG_OPEN 1
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;
#endif

namespace bp {

namespace {

#ifdef BP_XDG_OPEN
// What xdg-open's exit codes mean (its manual), for the log.
std::string helperVerdict(const char* helper, int status) {
    if (WIFSIGNALED(status)) return std::string(helper) + " was stopped by signal " + std::to_string(WTERMSIG(status));
    const int code = WEXITSTATUS(status);
    const char* what = code == 3   ? "a tool it needs is missing"
                       : code == 4 ? "no browser it tried opened the page"
                                   : "it gave up";
    return std::string(helper) + " exited with " + std::to_string(code) + ": " + what;
}

struct HelperWatch {
    struct Pending {
        pid_t pid;
        std::string url;
        std::chrono::steady_clock::time_point started;
    };
    std::string helper;
    std::vector<Pending> pending;

    bool open(const std::string& url, std::string& why) {
        std::string arg0 = helper, arg1 = url;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        pid_t pid = 0;
        // posix_spawnp runs the program itself with its arguments: no shell reads the address.
        if (const int err = posix_spawnp(&pid, helper.c_str(), nullptr, nullptr, argv, environ); err != 0) {
            why = helper + " could not be started: " + std::strerror(err);
            return false;
        }
        pending.push_back(Pending{pid, url, std::chrono::steady_clock::now()});
        return true;
    }

    void poll(Links& links) {
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < pending.size();) {
            Pending& p = pending[i];
            int status = 0;
            const pid_t r = waitpid(p.pid, &status, WNOHANG);
            const bool inTime = std::chrono::duration<double>(now - p.started).count() <= kLinkVerdictSec;
            if (r == 0) {  // still running: a browser has it, or it is still looking
                ++i;
                continue;
            }
            if (r == p.pid && inTime && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                links.reportFailure(p.url, helperVerdict(helper.c_str(), status));
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
};
#endif

}  // namespace

void installSystemBrowser(Links& links, const char* helper) {
#if defined(__EMSCRIPTEN__)
    (void)helper;
    // In a page a link opens in a new tab, which gets no handle back on the game's.
    links.setOpener([](const std::string& url, std::string& why) {
        const bool opened =
            EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer') !== undefined; },
                       url.c_str()) != 0;
        if (!opened) why = "the page may not open a tab";
        return opened;
    });
    links.setPoll({});
#elif defined(BP_XDG_OPEN)
    // SDL's opener on this platform reports a success as soon as xdg-open is started,
    // whether or not any browser then opens the page; the helper's own exit says.
    auto watch = std::make_shared<HelperWatch>();
    watch->helper = helper;
    links.setOpener([watch](const std::string& url, std::string& why) { return watch->open(url, why); });
    links.setPoll([watch](Links& l) { watch->poll(l); });
#else
    (void)helper;
    links.setOpener([](const std::string& url, std::string& why) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        // SDL says what failed (no application for web addresses on the phone).
        const char* e = SDL_GetError();
        why = e && *e ? e : "the system has no browser for it";
        return false;
    });
    links.setPoll({});
#endif
}

}  // namespace bp
