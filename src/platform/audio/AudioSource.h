// AudioSource: plays one of the synthesized clips from its object. Scene fields:
// `clip` (name: "click", "typewriter", "accident", "crash", "scream", "gunshot",
// "death", "siren" or "music", or "" for none; any other word is refused at load;
// default ""), `volume` (0..1, default 1), `mute`
// (default false), `loop` (default false), `playOnAwake` (start whenever the
// source becomes active and enabled; default false).
//
// The state is kept the same with or without an audio device: play() makes
// `playing` true, a one-shot stops being `playing` once its clip's length has gone
// by, a looping source plays until stopped. Sound runs on unscaled time: pausing
// the game (time scale 0) neither pauses nor stretches it; pause() does. Disabling
// the source or its object stops it.
#pragma once

#include <cstdint>

#include "platform/audio/AudioClips.h"
#include "platform/core/Component.h"

namespace bp {

class AudioSystem;
class Registry;

class AudioSource : public Component {
public:
    AudioClipId clip = AudioClipId::None;
    float volume = 1.f;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;

    ~AudioSource() override;

    // From the start of the clip, also when already playing. A source that is not
    // active and enabled, or names no clip, stays silent and says so in the log.
    void play();
    void stop();
    // Holds the position; unPause() goes on from there.
    void pause();
    void unPause();
    void setVolume(float v);
    void setMute(bool m) { mute = m; }

    bool playing() const;
    bool paused() const { return state_ == State::Paused; }
    // Seconds into the clip (within the current pass of a loop).
    double time() const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    enum class State : std::uint8_t { Stopped, Playing, Paused };

    double unscaledNow() const;
    double elapsed() const;

    State state_ = State::Stopped;
    const AudioClipInfo* playingClip_ = nullptr;  // the clip as it was when play() ran
    double startedAtSec_ = 0.0;                   // unscaled clock minus the position
    double pausedAtSec_ = 0.0;                    // position while paused
    std::uint32_t playSerial_ = 0;                // bumped by every play(), so a restart is seen

    // Kept by the AudioSystem: which mixer channel plays this source.
    AudioSystem* system_ = nullptr;
    int channel_ = -1;
    std::uint32_t channelSerial_ = 0;
    int channelVolume_ = -1;
    bool channelPaused_ = false;
    bool channelLooping_ = false;
};

}  // namespace bp
