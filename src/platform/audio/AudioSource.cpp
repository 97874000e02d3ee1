/*
 * Keeps a sound's state and position as plain numbers, without calling the mixer. play() stamps
 * the unscaled clock, and the position is worked out from that stamp whenever it is asked for, so
 * nothing here counts frames. AudioSystem, which a source joins in onEnable() and leaves in
 * onDisable(), reads the state in its animate() and makes the mixer channel follow it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

// The system holds a raw pointer to this source. If the system went first, its destructor has
// already cleared system_.
AudioSource::~AudioSource() {
    if (system_) system_->detach(*this);
}

double AudioSource::unscaledNow() const { return object().scene().engine().clock().unscaledNow; }

double AudioSource::elapsed() const {
    if (state_ == State::Paused) return pausedAtSec_;
    if (state_ == State::Stopped) return 0.0;
    return unscaledNow() - startedAtSec_;
}

// A one-shot past its length gives false here even while state_ is still Playing;
// AudioSystem::animate() later sets it to Stopped.
bool AudioSource::playing() const {
    if (state_ != State::Playing || !playingClip_) return false;
    // The clock sums frame lengths, so the end of a clip is judged with the same
    // allowance the engine gives delayed calls.
    return loop || elapsed() + Clock::kEpsilonSec < playingClip_->durationSec;
}

double AudioSource::time() const {
    if (!playingClip_ || state_ == State::Stopped) return 0.0;
    const double t = elapsed();
    return loop ? std::fmod(t, double{playingClip_->durationSec}) : std::min(t, double{playingClip_->durationSec});
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        engine().log().warning("AudioSource on \"" + object().name() + "\": play() while inactive does nothing");
        return;
    }
    // Unlike the inactive case above, this also ends a sound that was already playing.
    if (clip == AudioClipId::None) {
        engine().log().warning("AudioSource on \"" + object().name() + "\": no clip to play");
        state_ = State::Stopped;
        return;
    }
    playingClip_ = &audioClipInfo(clip);
    state_ = State::Playing;
    startedAtSec_ = unscaledNow();
    ++playSerial_;
}

void AudioSource::stop() { state_ = State::Stopped; }

void AudioSource::pause() {
    if (!playing()) return;
    pausedAtSec_ = elapsed();
    state_ = State::Paused;
}

void AudioSource::unPause() {
    if (state_ != State::Paused) return;
    // Moves the start past the time spent paused: held at 1.5 s and resumed at clock 10, it
    // becomes 8.5, so elapsed() goes on from 1.5.
    startedAtSec_ = unscaledNow() - pausedAtSec_;
    state_ = State::Playing;
}

void AudioSource::setVolume(float v) { volume = std::clamp(v, 0.f, 1.f); }

void AudioSource::onEnable() {
    if (!system_)
        if (AudioSystem* s = engine().system<AudioSystem>()) s->attach(*this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
    // Once detached, the source is no longer visited by animate(), so detach() itself gives up the
    // channel.
    if (system_) system_->detach(*this);
}

void AudioSource::reflect(Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unPause)
        .op("setVolume", &AudioSource::setVolume)
        .op("setMute", &AudioSource::setMute)
        .op("playing", &AudioSource::playing)
        .op("paused", &AudioSource::paused);
}

}  // namespace bp
