// An engine with the local advertising client installed, and a component that
// counts the rewards it is handed.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/services/AdsClient.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/services/AdsNativeView.h"
#include "platform/services/AdsTypes.h"

namespace bp::test {

// frames() steps by this and framesIn() counts at 60 per second, so the two must change together.
constexpr float kFrameSec = 1.f / 60.f;

class RewardCounter : public Component {
public:
    int rewards = 0;
};

struct AdsFixture {
    // Declared before the engine that is built from it, so it is destroyed after the engine.
    Registry registry;
    std::unique_ptr<Engine> engine;
    // Not owned here: the client is moved into the engine in the constructor, and this pointer
    // stays usable as long as the engine keeps it.
    LocalAdsClient* ads = nullptr;

    explicit AdsFixture(LocalAdsOptions options = {}, std::string assetDir = "") {
        registerAdsTypes(registry);
        EngineOptions o;
        o.assetDir = std::move(assetDir);
        engine = std::make_unique<Engine>(registry, o);
        auto client = std::make_unique<LocalAdsClient>(*engine, std::move(options));
        // Taken before the move on the next line, which leaves `client` null.
        ads = client.get();
        engine->addSystem(std::move(client));
    }
    Scene& scene() { return engine->scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Whole frames of 1/60 s in `sec`.
    static int framesIn(double sec) { return static_cast<int>(std::lround(sec * 60.0)); }

    RewardCounter& counter(const std::string& name) {
        return scene().createObject(name).addComponent<RewardCounter>();
    }
    void subscribe(RewardCounter& c, const char* handler = "testReward") {
        // The callback holds a reference to `c`, so the counter must still exist whenever a reward
        // is paid out.
        ads->subscribeRewardedCompleted(c, handler, [&c] { ++c.rewards; });
    }
    AdsNativeView& nativeView(const std::string& name) {
        return scene().createObject(name).addComponent<AdsNativeView>();
    }

    // Returns the first match in layout order, or null if that kind is not laid out now.
    const LocalAdsClient::OverlayItem* item(LocalAdsClient::OverlayItem::Kind kind) {
        for (const auto& i : ads->layout(engine->screenSize()))
            if (i.kind == kind) return &i;
        return nullptr;
    }
    bool shows(const std::string& text) {
        for (const auto& i : ads->layout(engine->screenSize()))
            if (std::strstr(i.text.data(), text.c_str())) return true;
        return false;
    }
    // A finger down and up again at `p` (drawable pixels), one frame apart.
    void tap(Vec2 p) {
        ads->setPointer(p, true);
        frames(1);
        ads->setPointer(p, false);
        frames(1);
    }
    // The middle of the button's box: corners (1200, 20) and (1260, 80) give (1230, 50). With no
    // close button it is (-1, -1), a point outside the screen.
    Vec2 closeButton() {
        const auto* b = item(LocalAdsClient::OverlayItem::Kind::CloseButton);
        return b ? (b->min + b->max) * 0.5f : Vec2(-1.f);
    }
};

}  // namespace bp::test
