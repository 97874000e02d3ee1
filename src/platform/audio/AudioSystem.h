// AudioSystem: synthesizes the clips once when it is made and, when it has an
// audio device, plays the sources through SDL2_mixer channels. Without a device
// (headless, or none present) the sources keep exactly the same state, silently;
// the log then has one warning, and the sound library's own lines as info.
//
// Each frame, after the game's own steps (animate), it makes the mixer agree with
// the sources: starts what was played, halts what was stopped or ended, pauses,
// and applies volume and mute. Audio follows unscaled time, so a paused game
// (time scale 0) still hears its menus and music; AudioSource::pause() is the way
// to hold a sound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/core/Engine.h"

namespace bp {

class AudioSource;

class AudioSystem final : public EngineSystem {
public:
    // Enough for the loudest moment of a level (music, siren, accident, screams,
    // gunfire, clicks) with room to spare.
    static constexpr int kChannels = 24;

    // `openDevice` false (headless) never touches SDL's audio subsystem. Without a
    // bank the clips are synthesized here.
    explicit AudioSystem(bool openDevice, std::shared_ptr<const AudioClipBank> clips = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool deviceOpen() const;
    // Why there is no device ("" when there is one or none was asked for).
    const std::string& deviceError() const { return deviceError_; }
    const AudioClipBank& clips() const { return *clips_; }

    void beginFrame(Engine& engine) override;
    void animate(Engine& engine, float dt) override;

    // What the mixer is doing for a source, for tests and diagnostics.
    struct ChannelState {
        int channel = -1;      // -1: no channel
        bool sounding = false; // the mixer is playing it (not paused, not finished)
        int volume = 0;        // 0..128
    };
    ChannelState channelState(const AudioSource& source) const;
    std::size_t sourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    struct Device;

    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void sync(AudioSource& source);
    void release(AudioSource& source);
    int freeChannel() const;

    std::shared_ptr<const AudioClipBank> clips_;
    std::vector<AudioSource*> sources_;
    std::array<AudioSource*, kChannels> owner_{};
    std::unique_ptr<Device> device_;
    std::string deviceError_;
    std::vector<std::string> deviceNotes_;  // what the sound library said while the device opened
    bool reported_ = false;
};

}  // namespace bp
