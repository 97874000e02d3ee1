#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <mutex>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#if BP_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/audio/AudioSource.h"
#include "platform/core/Beside.h"

namespace bp {

struct AudioSystem::Device {
    std::array<Mix_Chunk*, kAudioClipCount> chunks{};
};

namespace {

void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The clips go to the mixer as in-memory WAV files, so SDL converts them to
// whatever rate and format the device was opened with.
std::vector<std::uint8_t> wavFile(const std::vector<std::int16_t>& pcm) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
    putLe(out, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
    putLe(out, 16, 4);                     // format chunk size
    putLe(out, 1, 2);                      // PCM
    putLe(out, 1, 2);                      // mono
    putLe(out, kAudioSampleRate, 4);
    putLe(out, kAudioSampleRate * 2, 4);   // bytes per second
    putLe(out, 2, 2);                      // bytes per frame
    putLe(out, 16, 2);                     // bits per sample
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
    putLe(out, dataBytes, 4);
    for (std::int16_t s : pcm) putLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

// libasound prints its own complaints (no card, no default device) straight to
// standard error while SDL tries it, before we fall back to silence; the player
// needs only our one warning. Its lines are caught here while a device is being
// opened and go to the log as info; any later ones (from the mixer's thread) are
// dropped.
struct SoundLibraryLines {
    std::mutex mutex;
    std::vector<std::string>* catching = nullptr;
};
SoundLibraryLines& soundLibraryLines() {
    static SoundLibraryLines lines;
    return lines;
}

#if BP_HAVE_ALSA
void catchAlsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    SoundLibraryLines& lines = soundLibraryLines();
    std::lock_guard<std::mutex> lock(lines.mutex);
    if (!lines.catching) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char where[256];
    std::snprintf(where, sizeof where, "audio: ALSA %s:%d:(%s) ", file ? file : "?", line, function ? function : "?");
    std::string entry = std::string(where) + text;
    if (err) entry += std::string(": ") + snd_strerror(err);
    // It walks its configuration once per device it tries, saying the same each time.
    std::vector<std::string>& into = *lines.catching;
    if (std::find(into.begin(), into.end(), entry) == into.end()) into.push_back(std::move(entry));
}
#endif

// Catches the sound library's lines into `into` while it lives.
class CatchSoundLibraryLines {
public:
    explicit CatchSoundLibraryLines(std::vector<std::string>& into) {
#if BP_HAVE_ALSA
        static const bool installed = [] { return snd_lib_error_set_handler(catchAlsaLine) == 0; }();
        (void)installed;
#endif
        std::lock_guard<std::mutex> lock(soundLibraryLines().mutex);
        soundLibraryLines().catching = &into;
    }
    ~CatchSoundLibraryLines() {
        std::lock_guard<std::mutex> lock(soundLibraryLines().mutex);
        soundLibraryLines().catching = nullptr;
    }
    CatchSoundLibraryLines(const CatchSoundLibraryLines&) = delete;
    CatchSoundLibraryLines& operator=(const CatchSoundLibraryLines&) = delete;
};

int mixerVolume(float volume, bool mute) {
    if (mute || !(volume > 0.f)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

// Runs on the opener's thread: nothing here touches the sources or the engine.
AudioSystem::Opened AudioSystem::openDevice(std::shared_ptr<const AudioClipBank> clips) {
    // SDL keeps per-thread data (its error text) for a thread it did not start
    // until told this thread is done with it.
    struct ThreadDone {
        ~ThreadDone() { SDL_TLSCleanup(); }
    } threadDone;
    Opened out;
    out.clips = clips ? std::move(clips) : AudioClipBank::synthesize();
    CatchSoundLibraryLines catcher(out.notes);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        out.error = SDL_GetError();
        return out;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        out.error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return out;
    }
    Mix_AllocateChannels(kChannels);
    auto device = std::make_unique<Device>();
    for (const AudioClipInfo& c : audioClipTable()) {
        const std::vector<std::uint8_t> wav = wavFile(out.clips->samples(c.id));
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk) {
            out.error = std::string("clip \"") + c.name + "\": " + Mix_GetError();
            for (Mix_Chunk* loaded : device->chunks)
                if (loaded) Mix_FreeChunk(loaded);
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return out;
        }
        device->chunks[static_cast<std::size_t>(c.id)] = chunk;
    }
    out.device = std::move(device);
    return out;
}

AudioSystem::AudioSystem(bool openDevice, std::shared_ptr<const AudioClipBank> clips) : clips_(std::move(clips)) {
    sources_.reserve(64);
    if (!openDevice) return;
    // Probing the sound devices and making the clips take longer than the first
    // frame: both happen beside it, and the sources catch up once the device is there.
    opening_ = std::async(kBesideTheFrame, &AudioSystem::openDevice, clips_);
}

void AudioSystem::adoptDevice(bool wait) {
    if (!opening_.valid()) return;
    if (!wait && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
    Opened opened = opening_.get();
    if (!clips_) clips_ = std::move(opened.clips);
    device_ = std::move(opened.device);
    deviceError_ = std::move(opened.error);
    deviceNotes_ = std::move(opened.notes);
    deviceSettled_ = true;
}

void AudioSystem::waitForDevice() { adoptDevice(true); }

const AudioClipBank& AudioSystem::clips() const {
    // Headless runs never need the samples, so they are made only when asked for.
    if (!clips_) {
        if (opening_.valid()) const_cast<AudioSystem*>(this)->waitForDevice();
        if (!clips_) clips_ = AudioClipBank::synthesize();
    }
    return *clips_;
}

AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->channel_ = -1;
    }
    waitForDevice();
    if (!device_) return;
    Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : device_->chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioSystem::deviceOpen() const { return device_ != nullptr; }

void AudioSystem::beginFrame(Engine& engine) {
    adoptDevice(false);
    if (reported_ || !deviceSettled_) return;
    reported_ = true;
    for (const std::string& note : deviceNotes_) engine.log().write(note);
    deviceNotes_.clear();
    if (!deviceError_.empty()) engine.log().warning("audio: no sound device (" + deviceError_ + "); playing silently");
}

void AudioSystem::attach(AudioSource& source) {
    if (source.system_ == this) return;
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::detach(AudioSource& source) {
    release(source);
    source.system_ = nullptr;
    auto it = std::find(sources_.begin(), sources_.end(), &source);
    if (it == sources_.end()) return;
    *it = sources_.back();
    sources_.pop_back();
}

void AudioSystem::animate(Engine&, float) {
    for (AudioSource* s : sources_) {
        if (s->state_ == AudioSource::State::Playing) {
            if (!s->playing()) {
                s->state_ = AudioSource::State::Stopped;  // a one-shot that has run its length
            } else if (s->loop) {
                // Count from the start of the current pass, so that clearing `loop`
                // lets this pass finish instead of cutting the sound.
                const double len = s->playingClip_->durationSec;
                const double passes = std::floor((s->unscaledNow() - s->startedAtSec_) / len);
                if (passes > 0.0) s->startedAtSec_ += passes * len;
            }
        }
        if (!(s->volume >= 0.f)) s->volume = 0.f;  // also catches NaN from a script
        else if (s->volume > 1.f) s->volume = 1.f;
        if (device_) sync(*s);
    }
}

void AudioSystem::sync(AudioSource& s) {
    using State = AudioSource::State;
    if (s.state_ == State::Stopped) {
        release(s);
        return;
    }
    Mix_Chunk* chunk = device_->chunks[static_cast<std::size_t>(s.playingClip_->id)];
    // A loop that found every channel busy keeps asking: music or a siren that
    // comes in late beats one that never sounds. A one-shot would only be heard
    // late, so it stays skipped.
    const bool retryLoop = s.channel_ < 0 && s.loop && s.state_ == State::Playing;
    if (s.channelSerial_ != s.playSerial_ || retryLoop) {
        // A new play(): from the start, on a channel of its own. When all are busy
        // the sound is skipped rather than cutting another one off.
        release(s);
        s.channelSerial_ = s.playSerial_;
        const int ch = freeChannel();
        if (ch < 0 || Mix_PlayChannel(ch, chunk, s.loop ? -1 : 0) < 0) return;
        owner_[static_cast<std::size_t>(ch)] = &s;
        s.channel_ = ch;
        s.channelLooping_ = s.loop;
        s.channelPaused_ = false;
        s.channelVolume_ = -1;
    }
    if (s.channel_ < 0) return;
    const int ch = s.channel_;
    if (s.state_ == State::Paused) {
        if (!s.channelPaused_) Mix_Pause(ch);
        s.channelPaused_ = true;
    } else {
        if (s.channelPaused_) Mix_Resume(ch);
        s.channelPaused_ = false;
        // `loop` set while a one-shot pass was playing: keep it going once the mixer ran out.
        if (s.loop && !s.channelLooping_ && !Mix_Playing(ch)) {
            Mix_PlayChannel(ch, chunk, -1);
            s.channelLooping_ = true;
            s.channelVolume_ = -1;
        }
    }
    const int v = mixerVolume(s.volume, s.mute);
    if (v != s.channelVolume_) {
        Mix_Volume(ch, v);
        s.channelVolume_ = v;
    }
}

void AudioSystem::release(AudioSource& s) {
    const int ch = s.channel_;
    s.channel_ = -1;
    if (ch < 0 || owner_[static_cast<std::size_t>(ch)] != &s) return;
    owner_[static_cast<std::size_t>(ch)] = nullptr;
    if (device_) Mix_HaltChannel(ch);
}

int AudioSystem::freeChannel() const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (!owner_[static_cast<std::size_t>(ch)]) return ch;
    return -1;
}

AudioSystem::ChannelState AudioSystem::channelState(const AudioSource& source) const {
    ChannelState st;
    const int ch = source.channel_;
    if (!device_ || ch < 0 || owner_[static_cast<std::size_t>(ch)] != &source) return st;
    st.channel = ch;
    st.sounding = Mix_Playing(ch) && !Mix_Paused(ch);
    st.volume = Mix_Volume(ch, -1);
    return st;
}

}  // namespace bp
