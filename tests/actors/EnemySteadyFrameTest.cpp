// A fight in progress reaches the heap in no frame: pursuers sweeping their sight
// rays and chasing, gunmen firing their cycle (the shot's routine, line and flash).
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"
#include "EnemyFixture.h"

namespace bp::test {
namespace {

TEST(EnemySteadyFrame, ChasingAndShootingAllocatesNothing) {
    EnemyRange r;
    r.heroPlayer->currentHealth = 1000000;
    r.heroBody->setKinematic(true);
    r.placeHero(Vec3(0.f));
    std::vector<Gunman> gunmen;
    for (int i = 0; i < 4; ++i) {
        const float a = 1.5707963f * float(i);
        gunmen.push_back(r.gunman("Gunman" + std::to_string(i), Vec3(4.f * std::sin(a), 0.f, 4.f * std::cos(a)), 0.f));
        gunmen.back().root->getComponent<NavAgent>()->stoppingDistance = 3.5f;
    }
    EnemyAI& p = r.pursuer("Brawler", Vec3(-9.f, 0.f, 9.f), 135.f);
    p.getComponent<NavAgent>()->stoppingDistance = 8.f;  // sweeps and chases, but stays off the others
    r.bake();
    r.frames(1);
    for (Gunman& g : gunmen) g.ai->markDetected();
    p.markDetected();
    double t = 0.0;
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            t += kHeroFrameSec;
            r.placeHero(Vec3(0.6f * std::sin(float(t)), 0.f, 0.6f * std::cos(float(t))));
            r.frames(1);
        }
    };
    step(180);  // every gun has fired and every list has grown to its size
    int before = 0;
    for (Gunman& g : gunmen) before += g.gun->shotsFired();
    alloc::startCounting();
    step(120);
    const auto allocations = alloc::stopCounting();
    int shots = -before;
    for (Gunman& g : gunmen) shots += g.gun->shotsFired();
    EXPECT_GE(shots, 6) << "the guns were firing";
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace bp::test
