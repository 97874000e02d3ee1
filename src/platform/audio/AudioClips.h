// AudioClips: the game's sounds, synthesized into memory at start-up so the game
// ships no sound files. Each clip is mono 16-bit PCM at kAudioSampleRate; its name
// is the word a scene gives an AudioSource's `clip` field. The sounds a player hears
// again and again (button, punch, shield, hit, death, shot, siren) are short and
// shaped by envelopes, each with its own length and brightness, so none is mistaken
// for another and none tires the ear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/EnumNames.h"

namespace bp {

// 22050 Hz is plenty for effects heard through a phone speaker and halves the
// memory of the music loop; the mixer resamples to the device's rate.
inline constexpr int kAudioSampleRate = 22050;

// None, past the clips, is a source that names no clip yet (the word "").
enum class AudioClipId : std::uint8_t {
    Click, Typewriter, Accident, Crash, Scream, Gunshot, Death, Siren, Music,
    Punch, Shield, Hit,
    Count,
    None = Count
};
inline constexpr std::size_t kAudioClipCount = static_cast<std::size_t>(AudioClipId::Count);

template <>
struct EnumNames<AudioClipId> {
    static constexpr EnumName<AudioClipId> list[] = {
        {"", AudioClipId::None},         {"click", AudioClipId::Click},     {"typewriter", AudioClipId::Typewriter},
        {"accident", AudioClipId::Accident}, {"crash", AudioClipId::Crash}, {"scream", AudioClipId::Scream},
        {"gunshot", AudioClipId::Gunshot}, {"death", AudioClipId::Death},   {"siren", AudioClipId::Siren},
        {"music", AudioClipId::Music},   {"punch", AudioClipId::Punch},    {"shield", AudioClipId::Shield},
        {"hit", AudioClipId::Hit}};
};

struct AudioClipInfo {
    AudioClipId id;
    const char* name;
    float durationSec;
    // Ends where it begins, so a looping source repeats it without a click.
    bool seamlessLoop;
};

const std::array<AudioClipInfo, kAudioClipCount>& audioClipTable();
const AudioClipInfo& audioClipInfo(AudioClipId id);
// nullptr for a name that is not one of the clips ("" included).
const AudioClipInfo* findAudioClip(std::string_view name);
std::size_t audioClipSampleCount(AudioClipId id);

// The same samples on every call: all noise comes from a generator seeded per
// clip, never from the engine's random numbers.
std::vector<std::int16_t> synthesizeAudioClip(AudioClipId id);

// Every clip's samples, made once (about a tenth of a second optimised) and never
// changed, so several audio systems (tests, a restarted engine) can share them.
class AudioClipBank {
public:
    static std::shared_ptr<const AudioClipBank> synthesize();
    const std::vector<std::int16_t>& samples(AudioClipId id) const { return pcm_[static_cast<std::size_t>(id)]; }

private:
    std::array<std::vector<std::int16_t>, kAudioClipCount> pcm_;
};

}  // namespace bp
