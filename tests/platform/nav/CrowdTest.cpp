// Crowds on a city's streets: hundreds of agents walking through each other's
// ways, most of them far from where the player watches and so stepped as far
// agents, still keep apart and all get where they were sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "NavFixture.h"

namespace bp::test {
namespace {

// A street crossing of the 14 m grid: 8 m blocks, 6 m streets.
Vec3 crossing(int a, int b) { return {-84.f + 14.f * float(a), 0.f, -84.f + 14.f * float(b)}; }

struct City : NavFixture, ::testing::Test {
    City() {
        boxes.push_back(floorBox({0.f, -0.5f, 0.f}, {100.f, 0.5f, 100.f}));
        for (int i = 0; i < 14; ++i)
            for (int j = 0; j < 14; ++j) {
                const float h = 6.f + float((i * 7 + j * 13) % 25);
                boxes.push_back(wallBox({-91.f + 14.f * float(i), h * 0.5f, -91.f + 14.f * float(j)}, {4.f, h * 0.5f, 4.f}));
            }
    }
    void watchFrom(Vec3 at) {
        nav->setViewpointSource([at](Engine&, std::vector<Vec3>& v) { v.push_back(at); });
    }
};

// Where a walker of the crowd starts: three places at each crossing, row by row
// over 12 crossings of the city's 13.
Vec3 crowdPlace(int k) {
    static const Vec3 spot[3] = {{-1.5f, 0.f, -1.5f}, {1.5f, 0.f, -1.5f}, {0.f, 0.f, 1.5f}};
    const int c = k / 3;
    return crossing(c % 12, c / 12) + spot[k % 3];
}
// Each walker goes to the start of a partner one to three blocks away, who walks
// the other way: along x, along z or across, by the walker's place at its crossing.
int partnerOf(int k) {
    const int s = k % 3, c = k / 3;
    int a = c % 12, b = c / 12;
    if (s != 1) a ^= 3;
    if (s != 0) b ^= 3;
    return (b * 12 + a) * 3 + s;
}

// Detour's crowd keeps agents apart softly: its collision pass takes back part of
// an overlap each step, so two agents pressed together in a jam may overlap a
// little for a moment. Walking through each other takes their centres to nothing.
constexpr float kNeverCloser = 0.5f;   // of the sum of the two radii
constexpr float kContact = 0.8f;       // closer than this only...
constexpr int kBriefFrames = 30;       // ...for at most half a second at a time

// How a crowd of walkers sent to their partners' places went.
struct CrowdWalk {
    int mostFar = 0;
    float nearest = 1e9f;  // of the sum of two walkers' radii
    int longestContact = 0;
    bool walking = true;   // still, after a minute
};

// Sends `count` walkers to their partners' places and steps them for up to a
// minute; checks that each stands at its destination at the end.
CrowdWalk walkToPartners(City& city, int count) {
    std::vector<NavAgent*> crowd;
    for (int k = 0; k < count; ++k) crowd.push_back(&city.agent("W" + std::to_string(k), crowdPlace(k)));
    city.bake();
    EXPECT_EQ(city.nav->agentCount(), count);
    for (int k = 0; k < count; ++k) EXPECT_TRUE(crowd[k]->setDestination(crowdPlace(partnerOf(k)))) << k;

    CrowdWalk w;
    std::vector<int> closeFor(static_cast<std::size_t>(count * count), 0);
    for (int f = 0; f < 60 * 60 && w.walking; ++f) {
        city.frames(1);
        w.mostFar = std::max(w.mostFar, city.nav->farAgentCount());
        w.walking = false;
        for (int i = 0; i < count; ++i) {
            w.walking |= crowd[i]->hasPath();
            const Vec3 p = crowd[i]->transform().position();
            for (int j = i + 1; j < count; ++j) {
                const float share = flatDistance(p, crowd[j]->transform().position()) / (crowd[i]->radius + crowd[j]->radius);
                w.nearest = std::min(w.nearest, share);
                int& run = closeFor[static_cast<std::size_t>(i * count + j)];
                run = share < kContact ? run + 1 : 0;
                w.longestContact = std::max(w.longestContact, run);
            }
        }
    }
    for (int k = 0; k < count; ++k) {
        // A walker standing at its place may be nudged aside by those passing.
        EXPECT_LT(flatDistance(crowd[k]->transform().position(), crowd[k]->destination()), crowd[k]->radius) << k;
        EXPECT_LT(flatDistance(crowd[k]->destination(), crowdPlace(partnerOf(k))), 0.01f) << k;
    }
    return w;
}

TEST_F(City, FourHundredWalkersCrossingEachOthersWaysKeepApartAndAllArrive) {
    constexpr int kWalkers = 400;
    // The player watches from the south-west corner: the walkers more than 30 m
    // away, most of them, are stepped as far agents.
    watchFrom(crossing(0, 0) + Vec3(0.f, 1.8f, 0.f));
    const CrowdWalk w = walkToPartners(*this, kWalkers);
    EXPECT_GT(w.mostFar, kWalkers * 3 / 4) << "most walkers were stepped as far agents";
    EXPECT_GE(w.nearest, kNeverCloser) << "two walkers went through each other";
    EXPECT_LE(w.longestContact, kBriefFrames) << "two walkers stood inside each other";
    EXPECT_FALSE(w.walking) << "all there within a minute";
}

TEST_F(City, ACrowdKeepsApartAndArrivesWhereverItIsWatchedFrom) {
    // Near walkers are stepped by the crowd, far ones by a step of their own, and
    // the two meet where the one kind turns into the other.
    constexpr int kWalkers = 432;
    struct Case {
        const char* what;
        bool watched;
        Vec3 from;
        int fewestFar, mostFar;
    };
    const Case cases[] = {
        {"by nobody: all near", false, {}, 0, 0},
        {"from far outside the city: all far", true, crossing(40, 40), kWalkers, kWalkers},
        {"from the central crossing: near ones among far ones", true, crossing(6, 6), kWalkers / 2, kWalkers - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& r : scene().roots()) scene().destroy(*r);
        frames(1);
        if (c.watched) watchFrom(c.from + Vec3(0.f, 1.8f, 0.f));
        else nav->setViewpointSource(nullptr);
        const CrowdWalk w = walkToPartners(*this, kWalkers);
        EXPECT_GE(w.mostFar, c.fewestFar);
        EXPECT_LE(w.mostFar, c.mostFar);
        EXPECT_GE(w.nearest, kNeverCloser) << "two walkers went through each other";
        EXPECT_LE(w.longestContact, kBriefFrames) << "two walkers stood inside each other";
        EXPECT_FALSE(w.walking) << "all there within a minute";
    }
}

TEST_F(City, AFarWalkerIsDrawnSmoothlyAndStopsWhereANearOneDoes) {
    // Watched from one crossing, the same walk round a block corner near it and
    // 150 m away.
    watchFrom(crossing(1, 1) + Vec3(0.f, 1.8f, 0.f));
    struct Walk {
        NavAgent* agent;
        Vec3 goal;
        int arrivedAt = -1;
        float longestStride = 0.f;
    };
    for (const float stopping : {0.f, 0.75f, 3.f}) {
        SCOPED_TRACE(stopping);
        for (const auto& r : scene().roots()) scene().destroy(*r);
        frames(1);
        Walk walks[2] = {{&agent("Near", crossing(1, 0)), crossing(2, 1)}, {&agent("Far", crossing(8, 7)), crossing(9, 8)}};
        bake();
        for (Walk& w : walks) {
            w.agent->stoppingDistance = stopping;
            ASSERT_TRUE(w.agent->setDestination(w.goal));
        }
        for (int f = 0; f < 60 * 15; ++f) {
            std::array<Vec3, 2> before{walks[0].agent->transform().position(), walks[1].agent->transform().position()};
            frames(1);
            if (f > 10) {
                EXPECT_FALSE(nav->isFar(*walks[0].agent)) << f;
                EXPECT_TRUE(nav->isFar(*walks[1].agent)) << f;
            }
            for (std::size_t i = 0; i < 2; ++i) {
                Walk& w = walks[i];
                w.longestStride = std::max(w.longestStride, flatDistance(before[i], w.agent->transform().position()));
                if (w.arrivedAt < 0 && !w.agent->hasPath()) w.arrivedAt = f;
            }
        }
        // A physics step of 0.02 s at 3.5 m/s is 7 cm; a far walker stepped every
        // fourth step but drawn at once would stride 28 cm.
        const float stride = walks[0].agent->speed * 0.02f * 1.5f;
        for (const Walk& w : walks) {
            SCOPED_TRACE(w.agent->object().name());
            EXPECT_LE(w.longestStride, stride);
            ASSERT_GE(w.arrivedAt, 0);
            const float end = flatDistance(w.agent->transform().position(), w.goal);
            EXPECT_LE(end, std::max(stopping, 0.05f) + 0.02f);
            EXPECT_GE(end, stopping - 0.35f);
            EXPECT_LT(glm::length(w.agent->velocity()), 1e-3f);
        }
        EXPECT_NEAR(walks[1].arrivedAt, walks[0].arrivedAt, 15) << "as quick, give or take a quarter of a second";
    }
    // Watched from nearby, or not at all, the far walker is near again.
    NavAgent& far = *scene().find("Far")->getComponent<NavAgent>();
    watchFrom(crossing(9, 8));
    frames(8);
    EXPECT_FALSE(nav->isFar(far));
    watchFrom(crossing(1, 1));
    frames(8);
    EXPECT_TRUE(nav->isFar(far));
    nav->setViewpointSource(nullptr);
    frames(8);
    EXPECT_EQ(nav->farAgentCount(), 0);
    far.stoppingDistance = 0.f;
    ASSERT_TRUE(far.setDestination(crossing(8, 7)));
    seconds(10.f);
    EXPECT_LT(flatDistance(far.transform().position(), crossing(8, 7)), 0.1f);
}

}  // namespace
}  // namespace bp::test
