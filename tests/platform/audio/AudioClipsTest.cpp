#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/audio/AudioClips.h"

namespace bp {
namespace {

using Pcm = std::vector<std::int16_t>;

// Synthesized once for the whole program; every test reads the same copies.
const Pcm& clip(AudioClipId id) {
    static const std::map<AudioClipId, Pcm> all = [] {
        std::map<AudioClipId, Pcm> m;
        for (const AudioClipInfo& c : audioClipTable()) m[c.id] = synthesizeAudioClip(c.id);
        return m;
    }();
    return all.at(id);
}

double rms(const Pcm& p, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(p[i]) * p[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) / 32767.0 : 0.0;
}

int peak(const Pcm& p) {
    int m = 0;
    for (std::int16_t s : p) m = std::max(m, std::abs(int{s}));
    return m;
}

std::size_t samples(double sec) { return static_cast<std::size_t>(std::lround(sec * kAudioSampleRate)); }

// Upward zero crossings per second: the pitch of a tone without much else in it.
double crossingsHz(const Pcm& p, double fromSec, double toSec) {
    int n = 0;
    for (std::size_t i = samples(fromSec) + 1; i < samples(toSec); ++i) n += p[i - 1] < 0 && p[i] >= 0;
    return n / (toSec - fromSec);
}

// 10 ms windows of a clip's level.
std::vector<double> windowLevels(const Pcm& p) {
    std::vector<double> w;
    const std::size_t n = samples(0.01);
    for (std::size_t i = 0; i + n <= p.size(); i += n) w.push_back(rms(p, i, i + n));
    return w;
}

// The level of the part that sounds: the windows within 20 dB of the loudest.
double loudRms(const Pcm& p) {
    const std::vector<double> w = windowLevels(p);
    const double loudest = *std::max_element(w.begin(), w.end());
    double sum = 0.0;
    int n = 0;
    for (double l : w)
        if (l > 0.1 * loudest) sum += l * l, ++n;
    return n ? std::sqrt(sum / n) : 0.0;
}

double loudestWindowSec(const Pcm& p) {
    const std::vector<double> w = windowLevels(p);
    return static_cast<double>(std::max_element(w.begin(), w.end()) - w.begin()) * 0.01;
}

// Where the sound's energy sits in time, in seconds from its start.
double energyCentreSec(const Pcm& p) {
    const std::vector<double> w = windowLevels(p);
    double at = 0.0, total = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) at += i * 0.01 * w[i], total += w[i];
    return total > 0.0 ? at / total : 0.0;
}

// Zero crossings per second over the sounding part: how bright it is.
double loudCrossingsHz(const Pcm& p) {
    const std::vector<double> w = windowLevels(p);
    const double loudest = *std::max_element(w.begin(), w.end());
    const std::size_t n = samples(0.01);
    int crossings = 0;
    std::size_t counted = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (w[k] <= 0.1 * loudest) continue;
        for (std::size_t i = k * n + 1; i < (k + 1) * n; ++i) crossings += (p[i - 1] < 0) != (p[i] < 0);
        counted += n;
    }
    return counted ? crossings / 2.0 / (counted / double{kAudioSampleRate}) : 0.0;
}

struct Expected {
    const char* name;
    double minSec, maxSec;
    bool loops;
};

class EveryClip : public ::testing::TestWithParam<Expected> {};

TEST_P(EveryClip, HasItsNameLengthAndLoopFlagAndIsAudibleWithoutClipping) {
    const Expected& e = GetParam();
    const AudioClipInfo* info = findAudioClip(e.name);
    ASSERT_NE(info, nullptr) << e.name;
    EXPECT_GE(info->durationSec, e.minSec);
    EXPECT_LE(info->durationSec, e.maxSec);
    EXPECT_EQ(info->seamlessLoop, e.loops);

    const Pcm& p = clip(info->id);
    ASSERT_EQ(p.size(), audioClipSampleCount(info->id));
    EXPECT_NEAR(p.size() / double{kAudioSampleRate}, info->durationSec, 1.0 / kAudioSampleRate);
    EXPECT_GT(peak(p), 32767 / 2) << "normalised to a clear level";
    EXPECT_LT(peak(p), 32767) << "never driven into the rails";
    EXPECT_GT(rms(p, 0, p.size()), 0.01) << "more than a blip of sound";
}

TEST_P(EveryClip, OneShotsStartAndEndAtRestAndLoopsJoinThemselves) {
    const AudioClipInfo& info = *findAudioClip(GetParam().name);
    const Pcm& p = clip(info.id);
    if (info.seamlessLoop) {
        // The step across the loop point is no bigger than steps inside the clip.
        int largestStep = 0;
        for (std::size_t i = 1; i < p.size(); ++i) largestStep = std::max(largestStep, std::abs(p[i] - p[i - 1]));
        EXPECT_LE(std::abs(p.front() - p.back()), largestStep);
        // and the seam is no louder than the clip around it (no dropout either)
        const std::size_t w = samples(0.02);
        EXPECT_LE(rms(p, p.size() - w, p.size()), rms(p, 0, p.size()) * 3.0 + 0.01);
    } else {
        EXPECT_LE(std::abs(int{p.front()}), 200);
        EXPECT_LE(std::abs(int{p.back()}), 200);
        // Its sound dies away before the end rather than being cut off.
        EXPECT_LT(rms(p, p.size() - samples(0.01), p.size()), 0.1 * peak(p) / 32767.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, EveryClip,
                         ::testing::Values(Expected{"click", 0.02, 0.1, false}, Expected{"typewriter", 0.3, 2.0, true},
                                           Expected{"accident", 1.0, 3.0, false}, Expected{"crash", 0.5, 2.0, false},
                                           Expected{"scream", 0.3, 1.5, false}, Expected{"gunshot", 0.2, 1.0, false},
                                           Expected{"death", 0.5, 2.0, false}, Expected{"siren", 1.0, 4.0, true},
                                           Expected{"music", 8.0, 30.0, true}, Expected{"punch", 0.1, 0.4, false},
                                           Expected{"shield", 0.3, 0.8, false}, Expected{"hit", 0.15, 0.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Levels every clip keeps, loops included: room below full scale, no flat tops, a
// level between a whisper and a wall of sound, and a loop point the ear cannot find.
TEST(AudioClips, EveryClipHasHeadroomASaneLevelAndNoClickAtItsLoopPoint) {
    for (const AudioClipInfo& info : audioClipTable()) {
        SCOPED_TRACE(info.name);
        const Pcm& p = clip(info.id);
        const int top = peak(p);
        EXPECT_LE(top, 0.92 * 32767) << "headroom for the mixer";
        // Clipped or square waves sit at their peak for runs of samples; real
        // waves touch it and turn.
        int longestRun = 0;
        for (std::size_t i = 0, run = 0; i < p.size(); ++i) {
            run = std::abs(int{p[i]}) >= top * 0.995 ? run + 1 : 0;
            longestRun = std::max(longestRun, static_cast<int>(run));
        }
        EXPECT_LE(longestRun, 3);
        const double level = loudRms(p);
        EXPECT_GT(level, 0.05);
        EXPECT_LT(level, 0.4);
        EXPECT_GT(top / 32767.0 / level, 1.3) << "crest: a square wave has 1, a sine 1.41";
        if (!info.seamlessLoop) continue;
        // Across the seam the wave steps no further than it does on either side of it.
        int nearSteps = 1;
        for (std::size_t i = 1; i <= 40; ++i) {
            nearSteps = std::max({nearSteps, std::abs(p[i] - p[i - 1]), std::abs(p[p.size() - i] - p[p.size() - i - 1])});
        }
        EXPECT_LE(std::abs(p.front() - p.back()), 1.5 * nearSteps);
    }
}

// The sounds a player hears over and over: short, shaped by an envelope, and each
// unlike the others in length, brightness or where its energy sits.
TEST(AudioClips, TheOftenHeardSoundsAreShortAndEachUnlikeTheOthers) {
    struct Heard {
        const char* name;
        double longestSec;
    };
    const Heard heard[] = {{"click", 0.1},  {"punch", 0.3},   {"hit", 0.4},    {"shield", 0.7},
                           {"death", 1.0},  {"gunshot", 0.6}, {"siren", 2.0}};
    struct Shape {
        double sec, brightnessHz, centreSec;
    };
    std::vector<Shape> shapes;
    for (const Heard& h : heard) {
        SCOPED_TRACE(h.name);
        const AudioClipInfo* info = findAudioClip(h.name);
        ASSERT_NE(info, nullptr);
        EXPECT_LE(info->durationSec, h.longestSec);
        const Pcm& p = clip(info->id);
        shapes.push_back({info->durationSec, loudCrossingsHz(p), energyCentreSec(p)});
        if (info->seamlessLoop) continue;
        // Enveloped: the loudest moment comes early and the sound has died to a tenth by the last fifth.
        EXPECT_LT(loudestWindowSec(p), 0.5 * info->durationSec);
        EXPECT_LT(rms(p, p.size() * 4 / 5, p.size()), 0.1 * loudRms(p));
    }
    auto apart = [](double a, double b) { return std::max(a, b) > 1.3 * std::min(a, b); };
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            const Shape &a = shapes[i], &b = shapes[j];
            EXPECT_TRUE(apart(a.sec, b.sec) || apart(a.brightnessHz, b.brightnessHz) || apart(a.centreSec, b.centreSec))
                << heard[i].name << " and " << heard[j].name << " are too alike";
        }
}

TEST(AudioClips, UnknownNamesFindNothingAndTheTableCoversEveryId) {
    EXPECT_EQ(findAudioClip(""), nullptr);
    EXPECT_EQ(findAudioClip("Click"), nullptr) << "names are exact";
    EXPECT_EQ(findAudioClip("music "), nullptr);
    for (std::size_t i = 0; i < kAudioClipCount; ++i) {
        EXPECT_EQ(static_cast<std::size_t>(audioClipTable()[i].id), i);
        EXPECT_EQ(&audioClipInfo(audioClipTable()[i].id), &audioClipTable()[i]);
    }
}

TEST(AudioClips, SynthesisGivesTheSameSamplesWhateverRanBefore) {
    // Reverse order: no clip may depend on state another one left behind.
    for (std::size_t i = kAudioClipCount; i-- > 0;) {
        const AudioClipId id = audioClipTable()[i].id;
        EXPECT_EQ(synthesizeAudioClip(id), clip(id)) << audioClipTable()[i].name;
    }
}

TEST(AudioClips, SirenAlternatesItsTwoTonesEveryHalfSecond) {
    const Pcm& p = clip(AudioClipId::Siren);
    for (double t = 0.0; t < 2.0; t += 1.0) {
        EXPECT_NEAR(crossingsHz(p, t + 0.05, t + 0.45), 960.0, 15.0) << "high tone from " << t;
        EXPECT_NEAR(crossingsHz(p, t + 0.55, t + 0.95), 770.0, 15.0) << "low tone from " << t + 0.5;
    }
}

TEST(AudioClips, ImpactsStrikeAtOnceWhileTheAccidentScreechesFirst) {
    auto loudestAt = [](const Pcm& p) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::abs(int{p[i]}) > std::abs(int{p[at]})) at = i;
        return at / double{kAudioSampleRate};
    };
    EXPECT_LT(loudestAt(clip(AudioClipId::Click)), 0.01);
    EXPECT_LT(loudestAt(clip(AudioClipId::Gunshot)), 0.02);
    EXPECT_LT(loudestAt(clip(AudioClipId::Crash)), 0.1);
    const Pcm& accident = clip(AudioClipId::Accident);
    EXPECT_GT(loudestAt(accident), 0.85) << "the crash comes after the tyres";
    EXPECT_GT(rms(accident, samples(0.3), samples(0.8)), 0.05) << "screech before the impact";
}

TEST(AudioClips, TypewriterTicksAreSeparatedBySilence) {
    const Pcm& p = clip(AudioClipId::Typewriter);
    // Count the keystrokes: bursts that rise out of a quiet stretch of 30 ms.
    const std::size_t window = samples(0.005);
    int strikes = 0;
    bool quiet = true;
    int quietWindows = 0;
    for (std::size_t i = 0; i + window <= p.size(); i += window) {
        const double level = rms(p, i, i + window);
        if (level > 0.1 && quiet) ++strikes, quiet = false, quietWindows = 0;
        if (level < 0.01 && ++quietWindows >= 6) quiet = true;
    }
    EXPECT_GE(strikes, 5);
    EXPECT_LE(strikes, 10);
}

TEST(AudioClips, MusicLoopKeepsAPulseThroughEveryBar) {
    const Pcm& p = clip(AudioClipId::Music);
    const double bar = p.size() / double{kAudioSampleRate} / 8.0;
    for (int b = 0; b < 8; ++b) {
        const double level = rms(p, samples(b * bar), samples((b + 1) * bar));
        EXPECT_GT(level, 0.05) << "bar " << b;
        EXPECT_LT(level, 0.5) << "bar " << b;
    }
}

}  // namespace
}  // namespace bp
