// The soak: the gameplay scene played level after level (1 to 10, then free roam,
// round and round) for a length of game time, headless at the fixed frame duration,
// with the process's resident memory sampled as it goes. Built in the sanitizer
// preset by `make soak`, so any memory error or undefined behaviour stops it with a
// report, and a leak is reported at the exit.
//
//   brightpath_soak [--game-minutes M] [--stint-seconds S] [--sample-seconds S]
//                   [--max-growth-mib N] [--pilot scripted|autopilot]
//
// Exit 0: the run finished and memory did not grow; 1: it grew by more than
// --max-growth-mib from the end of the first round of levels to the end of the last;
// 2: a bad option (a run too short for two rounds, which could not weigh any
// growth), or the scene could not be loaded.
#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (sanitizer/allocator_interface.h, which not every
// compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// The sanitizer holds freed blocks back (256 MiB by default) and, with them, the pages
// of its size classes; over an hour that fills unevenly and reads as resident growth
// that is not the game's. A smaller hold-back still catches a use after free within
// the frames that follow, and leaves resident memory a fair measure.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

#include <algorithm>
#include <charconv>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SoakPilot.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "app/ScenarioDriver.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/services/AdsLocalClient.h"

namespace {

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bytes the program holds on the heap right now: what a leak grows, without the
// allocator's own caches (or, under the address sanitizer, its quarantine) that
// resident memory also counts.
double heapMiB() {
#if defined(__SANITIZE_ADDRESS__)
    const double bytes = static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const double bytes = static_cast<double>(mallinfo2().uordblks);
#endif
    return bytes / (1024.0 * 1024.0);
}

// A log line with its numbers as "#", so lines that differ only in a timing count as one.
std::string shape(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size() && out.size() < 100; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (!digit) out += line[i];
        else if (out.empty() || out.back() != '#') out += '#';
    }
    return out;
}

bool number(const char* s, double& out) {
    const char* end = s + std::char_traits<char>::length(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end && out > 0;
}

int usage(const char* why) {
    std::fprintf(stderr, "brightpath_soak: %s\nusage: brightpath_soak [--game-minutes M] [--stint-seconds S] "
                         "[--sample-seconds S] [--max-growth-mib N] [--pilot scripted|autopilot]\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60, stintSec = 60, sampleSec = 60, maxGrowthMiB = 16;
    std::string pilotName = "scripted";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        const char* v = argv[++i];
        if (a == "--pilot") pilotName = v;
        else if (!number(v, a == "--game-minutes" ? minutes : a == "--stint-seconds" ? stintSec
                            : a == "--sample-seconds" ? sampleSec : a == "--max-growth-mib" ? maxGrowthMiB : minutes)
                 || (a != "--game-minutes" && a != "--stint-seconds" && a != "--sample-seconds" && a != "--max-growth-mib"))
            return usage(("bad option " + a + " " + v).c_str());
    }
    std::unique_ptr<bp::SoakPilot> pilot = bp::makePilot(pilotName);
    if (!pilot) return usage(("no pilot called " + pilotName).c_str());

    bp::Registry registry;
    bp::registerPlatformTypes(registry);
    bp::registerGameTypes(registry);
    bp::EngineOptions options;
    options.headless = true;
    options.seed = 1;
    bp::Engine engine(registry, options);
    // A store on disk, so the saves of completed levels are part of the soak.
    const std::filesystem::path prefsDir = std::filesystem::temp_directory_path() / ("bp-soak-" + std::to_string(::getpid()));
    engine.replacePrefs(std::make_unique<bp::Prefs>((prefsDir / "prefs.json").string(), &engine.log()));
    bp::installPlatform(engine, {});

    constexpr double kDt = 1.0 / 60.0;
    const int stintFrames = static_cast<int>(stintSec / kDt + 0.5);
    const long totalFrames = static_cast<long>(minutes * 60.0 / kDt + 0.5);
    const long sampleFrames = static_cast<long>(sampleSec / kDt + 0.5);
    const int levelsPerRound = 11;  // ten missions and free roam
    // Growth is counted from the end of the first round, so a soak must reach the end of
    // a second; a shorter one would pass without ever weighing its memory.
    if (totalFrames < 2L * levelsPerRound * stintFrames) {
        char why[200];
        std::snprintf(why, sizeof why, "--game-minutes %g at --stint-seconds %g is less than two rounds of the 11 levels; "
                      "the memory check needs two", minutes, stintSec);
        return usage(why);
    }

    std::printf("soak: %.0f game minutes, %.0f s a stint, pilot %s; memory in MiB\n", minutes, stintSec,
                pilotName.c_str());
    std::printf("%10s %6s %6s %10s %10s %10s\n", "game_min", "round", "level", "rss_mib", "heap_mib", "log_lines");
    std::vector<double> endOfRound, heapEndOfRound;
    std::map<std::string, long> said;  // what the game logged, by line
    long frame = 0;
    int stint = 0;
    while (frame < totalFrames) {
        const int slot = stint % levelsPerRound;
        const int level = slot < 10 ? slot + 1 : 0;
        std::ostringstream out, err;
        bp::ScenarioDriver setup(engine, out, err);
        const std::string lines = level > 0 ? "set state.activeMode 1\nset state.activeLevel " + std::to_string(level) + "\n"
                                            : std::string("set state.activeMode 0\n");
        if (setup.runText(lines + "load GamePlay\n", "soak") != 0) {
            std::fprintf(stderr, "soak: could not start level %d:\n%s", level, err.str().c_str());
            return 2;
        }
        pilot->beginStint(engine, level);
        for (int f = 0; f < stintFrames && frame < totalFrames; ++f, ++frame) {
            pilot->beforeFrame(engine, f * kDt);
            engine.runFrame(static_cast<float>(kDt));
            if ((frame + 1) % sampleFrames == 0)
                std::printf("%10.1f %6d %6d %10.1f %10.2f %10zu\n", (frame + 1) * kDt / 60.0, stint / levelsPerRound + 1,
                            level, residentMiB(), heapMiB(), engine.log().lines().size());
        }
        ++stint;
        if (stint % levelsPerRound == 0) {
            // The log keeps up to its capacity of lines, so it is emptied before the
            // heap is weighed: what is left is the game's own.
            for (const std::string& line : engine.log().lines()) ++said[shape(line)];
            engine.log().clear();
            // So is the advertising client's record of its calls, kept up to 64 KiB.
            if (bp::LocalAdsClient* ads = engine.system<bp::LocalAdsClient>()) ads->clearLog();
            endOfRound.push_back(residentMiB());
            heapEndOfRound.push_back(heapMiB());
        }
        std::fflush(stdout);
    }
    for (const std::string& line : engine.log().lines()) ++said[shape(line)];
    engine.log().clear();
    const double final = residentMiB();
    const double finalHeap = heapMiB();
    std::printf("soak: %ld frames (%.1f game minutes) in %d stints, %zu full rounds of the levels\n", frame,
                frame * kDt / 60.0, stint, endOfRound.size());
    std::printf("soak: pilot: %s\n", pilot->summary().c_str());
    std::vector<std::pair<long, std::string>> lines;
    for (const auto& [line, n] : said) lines.emplace_back(n, line);
    std::sort(lines.rbegin(), lines.rend());
    std::printf("soak: %zu different log lines; the most frequent:\n", lines.size());
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i) std::printf("  %6ld  %s\n", lines[i].first, lines[i].second.c_str());
    std::printf("soak: resident memory at the end of each round:");
    for (double m : endOfRound) std::printf(" %.1f", m);
    std::printf(" MiB; at the end %.1f MiB\n", final);
    std::printf("soak: heap in use at the end of each round:");
    for (double m : heapEndOfRound) std::printf(" %.2f", m);
    std::printf(" MiB; at the end %.2f MiB\n", finalHeap);
    std::error_code ec;
    std::filesystem::remove_all(prefsDir, ec);
    // The first round fills what is made once (prefab texts, meshes, clips, the
    // allocator's own pools); growth is counted from its end.
    {
        const double growth = final - endOfRound.front();
        std::printf("soak: growth after the first round: resident %+.1f MiB, heap %+.2f MiB (limit %.0f)\n", growth,
                    finalHeap - heapEndOfRound.front(), maxGrowthMiB);
        if (growth > maxGrowthMiB || finalHeap - heapEndOfRound.front() > maxGrowthMiB) {
            std::printf("soak: FAILED, memory grew\n");
            return 1;
        }
    }
    std::printf("soak: passed\n");
    return 0;
}
