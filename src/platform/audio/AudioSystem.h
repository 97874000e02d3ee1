// AudioSystem: plays the sources through SDL2_mixer channels when it has an audio
// device. The device is opened and the clips synthesized on a thread of their own
// while the game starts; until it is there (a few frames) the sources play on
// silently and are started on the mixer the frame it arrives. Without a device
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
#include <future>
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
    // bank the clips are synthesized beside the device's opening, or headless
    // when clips() first asks for them.
    explicit AudioSystem(bool openDevice, std::shared_ptr<const AudioClipBank> clips = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // What the frames see: false until the background opening has finished.
    bool deviceOpen() const;
    // Why there is no device ("" when there is one, none was asked for, or the
    // opening has not finished).
    const std::string& deviceError() const { return deviceError_; }
    // Blocks until the device's opening has finished (tests; the destructor).
    void waitForDevice();
    const AudioClipBank& clips() const;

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
    struct Opened {
        std::shared_ptr<const AudioClipBank> clips;
        std::unique_ptr<Device> device;
        std::string error;
        std::vector<std::string> notes;
    };
    static Opened openDevice(std::shared_ptr<const AudioClipBank> clips);
    // Takes over what the opener made, once it is done (or waits for it).
    void adoptDevice(bool wait);

    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void sync(AudioSource& source);
    void release(AudioSource& source);
    int freeChannel() const;

    mutable std::shared_ptr<const AudioClipBank> clips_;
    std::future<Opened> opening_;
    bool deviceSettled_ = false;
    std::vector<AudioSource*> sources_;
    std::array<AudioSource*, kChannels> owner_{};
    std::unique_ptr<Device> device_;
    std::string deviceError_;
    std::vector<std::string> deviceNotes_;  // what the sound library said while the device opened
    bool reported_ = false;
};

}  // namespace bp
