// An engine with the audio layer registered and an AudioSystem added.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp::test {

constexpr float kFrameSec = 1.f / 60.f;

// The clips take a while to make in debug builds; every fixture shares one bank.
inline std::shared_ptr<const AudioClipBank> sharedClips() {
    static const std::shared_ptr<const AudioClipBank> bank = AudioClipBank::synthesize();
    return bank;
}

struct AudioFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    AudioSystem* audio = nullptr;

    explicit AudioFixture(bool openDevice = false, bool withSystem = true) {
        registerAudioTypes(registry);
        EngineOptions o;
        o.assetDir = BP_TEST_DATA "/audio";
        engine = std::make_unique<Engine>(registry, o);
        if (withSystem) {
            auto s = std::make_unique<AudioSystem>(openDevice, sharedClips());
            audio = s.get();
            engine->addSystem(std::move(s));
        }
    }
    Scene& scene() { return engine->scene(); }
    AudioSource& source(const std::string& name, const std::string& clip, bool loop = false) {
        Object& o = scene().createObject(name);
        AudioSource& s = o.addComponent<AudioSource>();
        EXPECT_TRUE(enumFromName(clip, s.clip)) << clip;
        s.loop = loop;
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Frames of 1/60 s until `sec` of unscaled time has gone by.
    static int framesFor(double sec) { return static_cast<int>(std::ceil(sec * 60.0 - 1e-4)); }
};

}  // namespace bp::test
