// Synthesis of the game's clips. Sections:
//   table          names, lengths and loop flags
//   building blocks noise, filters, envelopes, tones written into a float buffer
//   effects        click, typewriter, accident, crash, scream, gunshot, death, siren,
//                  punch, shield, hit
//   music          a four-chord loop of eight bars
//   output         peak normalisation and 16-bit conversion
#include "platform/audio/AudioClips.h"

#include <algorithm>
#include <cmath>

namespace bp {

// --- table ----------------------------------------------------------------------

namespace {

// The words of the EnumNames table, so a scene's word and the clip's name are one text.
constexpr const char* nameOf(AudioClipId id) { return enumName(id).data(); }

constexpr std::array<AudioClipInfo, kAudioClipCount> kClips{{
    {AudioClipId::Click, nameOf(AudioClipId::Click), 0.06f, false},
    {AudioClipId::Typewriter, nameOf(AudioClipId::Typewriter), 0.96f, true},
    {AudioClipId::Accident, nameOf(AudioClipId::Accident), 2.0f, false},
    {AudioClipId::Crash, nameOf(AudioClipId::Crash), 1.2f, false},
    {AudioClipId::Scream, nameOf(AudioClipId::Scream), 0.8f, false},
    {AudioClipId::Gunshot, nameOf(AudioClipId::Gunshot), 0.5f, false},
    {AudioClipId::Death, nameOf(AudioClipId::Death), 0.8f, false},
    // Two full hi-lo cycles; each half second holds a whole number of cycles of
    // both tones, so the wave joins itself at every switch and at the loop point.
    {AudioClipId::Siren, nameOf(AudioClipId::Siren), 2.0f, true},
    // Eight bars of 4/4 at 120 beats a minute.
    {AudioClipId::Music, nameOf(AudioClipId::Music), 16.0f, true},
    {AudioClipId::Punch, nameOf(AudioClipId::Punch), 0.22f, false},
    {AudioClipId::Shield, nameOf(AudioClipId::Shield), 0.6f, false},
    {AudioClipId::Hit, nameOf(AudioClipId::Hit), 0.3f, false},
}};

}  // namespace

const std::array<AudioClipInfo, kAudioClipCount>& audioClipTable() { return kClips; }

const AudioClipInfo& audioClipInfo(AudioClipId id) { return kClips[static_cast<std::size_t>(id)]; }

const AudioClipInfo* findAudioClip(std::string_view name) {
    AudioClipId id = AudioClipId::None;
    if (!enumFromName(name, id) || id == AudioClipId::None) return nullptr;
    return &audioClipInfo(id);
}

std::size_t audioClipSampleCount(AudioClipId id) {
    return static_cast<std::size_t>(std::lround(double{audioClipInfo(id).durationSec} * kAudioSampleRate));
}

// --- building blocks --------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kRate = kAudioSampleRate;

using Buffer = std::vector<float>;

// xorshift32: tiny, and the same sequence everywhere for a given seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<float>(s_ / 4294967296.0 * 2.0 - 1.0);
    }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * (next() * 0.5 + 0.5); }

private:
    std::uint32_t s_;
};

// One-pole low-pass; the high-pass is what the low-pass takes away.
class LowPass {
public:
    explicit LowPass(double cutoffHz) : a_(1.0 - std::exp(-kTwoPi * cutoffHz / kRate)) {}
    float operator()(float x) { y_ += a_ * (x - y_); return static_cast<float>(y_); }

private:
    double a_;
    double y_ = 0.0;
};

class HighPass {
public:
    explicit HighPass(double cutoffHz) : lp_(cutoffHz) {}
    float operator()(float x) { return x - lp_(x); }

private:
    LowPass lp_;
};

int sampleAt(double sec) { return static_cast<int>(std::lround(sec * kRate)); }

// sin(2 pi x) for x in cycles, from a table: the music alone sums millions of
// samples of its voices, and std::sin made start-up slow in debug builds.
class SineTable {
public:
    static constexpr int kSize = 8192;  // a power of two, so wrapping is a mask
    SineTable() {
        for (int i = 0; i <= kSize; ++i) v_[static_cast<std::size_t>(i)] = std::sin(kTwoPi * i / kSize);
    }
    double operator()(double cycles) const {
        const double x = cycles * kSize;
        auto n = static_cast<std::int64_t>(x);
        if (x < static_cast<double>(n)) --n;  // floor for negative phases too
        const double f = x - static_cast<double>(n);
        const auto i = static_cast<std::size_t>(n & (kSize - 1));
        return v_[i] + (v_[i + 1] - v_[i]) * f;
    }

private:
    std::array<double, kSize + 1> v_{};
};
const SineTable kSine;
double sine(double cycles) { return kSine(cycles); }

// exp(-t / tau) sample by sample, by one multiplication each.
class Decay {
public:
    explicit Decay(double tauSec) : k_(std::exp(-1.0 / (tauSec * kRate))) {}
    double operator()() { const double r = v_; v_ *= k_; return r; }

private:
    double k_;
    double v_ = 1.0;
};
double smoothstep(double x) { x = std::clamp(x, 0.0, 1.0); return x * x * (3.0 - 2.0 * x); }
double attack(double t, double sec) { return t < sec ? t / sec : 1.0; }

// Writes `fn(t)` for t from 0 over `durSec` into `buf` from `startSec`. With `wrap`
// the tail that runs past the end continues at the start (the music loop).
template <class F>
void addAt(Buffer& buf, double startSec, double durSec, bool wrap, F&& fn) {
    const int n = static_cast<int>(buf.size());
    const int first = sampleAt(startSec);
    const int count = sampleAt(durSec);
    for (int j = 0; j < count; ++j) {
        int i = first + j;
        if (wrap) i %= n;
        else if (i >= n) break;
        if (i < 0) continue;
        buf[static_cast<std::size_t>(i)] += static_cast<float>(fn(j / kRate));
    }
}

// A short burst of filtered noise, the bones of every hit and tick.
void addNoiseBurst(Buffer& buf, Noise& noise, double startSec, double tauSec, double amp, double hpHz, double lpHz) {
    HighPass hp(hpHz);
    LowPass lp(lpHz);
    Decay decay(tauSec);
    addAt(buf, startSec, tauSec * 7.0, false, [&](double t) {
        return lp(hp(noise.next())) * amp * attack(t, 0.0004) * decay();
    });
}

// A sine whose pitch falls exponentially from `fromHz` towards `toHz`: kicks, thumps, thuds.
void addThump(Buffer& buf, double startSec, double fromHz, double toHz, double glideTau, double tauSec, double amp,
              bool wrap = false) {
    double phase = 0.0;
    Decay glide(glideTau), decay(tauSec);
    addAt(buf, startSec, tauSec * 7.0, wrap, [&](double t) {
        phase += (toHz + (fromHz - toHz) * glide()) / kRate;
        return sine(phase) * amp * attack(t, 0.002) * decay();
    });
}

// A decaying sine partial: rings, pings, glass.
void addPartial(Buffer& buf, double startSec, double hz, double tauSec, double amp, double attackSec = 0.0005) {
    Decay decay(tauSec);
    addAt(buf, startSec, tauSec * 7.0, false, [&](double t) { return sine(hz * t) * amp * attack(t, attackSec) * decay(); });
}

// Sum of a voice's harmonics weighted by resonances of the vocal tract, so the
// same buzz reads as "aah" or "ohh" depending on the formants.
struct Formant {
    double hz, widthHz, gain;
};

template <std::size_t N>
class Voice {
public:
    Voice(const std::array<Formant, N>& formants, double topHz, double tilt) : formants_(formants), topHz_(topHz), tilt_(tilt) {}
    // One sample at pitch `f0`; the harmonic weights follow the pitch every 32
    // samples (under 1.5 ms), far quicker than any glide here.
    double operator()(double f0) {
        if (count_++ % 32 == 0) {
            harmonics_ = 0;
            for (int k = 1; k * f0 < topHz_ && harmonics_ < kMaxHarmonics; ++k) {
                double g = 0.0;
                for (const Formant& f : formants_) {
                    const double d = (k * f0 - f.hz) / f.widthHz;
                    g += f.gain / (1.0 + d * d);
                }
                weights_[static_cast<std::size_t>(harmonics_++)] = g / std::pow(k, tilt_);
            }
        }
        phase_ += f0 / kRate;
        double v = 0.0;
        for (int k = 0; k < harmonics_; ++k) v += sine((k + 1) * phase_) * weights_[static_cast<std::size_t>(k)];
        return v;
    }

private:
    static constexpr int kMaxHarmonics = 64;
    std::array<Formant, N> formants_;
    double topHz_, tilt_;
    std::array<double, kMaxHarmonics> weights_{};
    int harmonics_ = 0;
    long count_ = 0;
    double phase_ = 0.0;
};

// --- effects --------------------------------------------------------------------------

// The button: a soft pop, a sine that falls from 1.5 to 0.9 kHz as it dies within
// 15 ms, with a faint tick on top where the finger lands.
void click(Buffer& b) {
    double phase = 0.0;
    Decay glide(0.006), decay(0.01);
    addAt(b, 0.0, 0.06, false, [&](double t) {
        phase += (900.0 + 600.0 * glide()) / kRate;
        return sine(phase) * 0.8 * attack(t, 0.0008) * decay();
    });
    addPartial(b, 0.0, 2600.0, 0.003, 0.12);
}

void typewriter(Buffer& b) {
    // Seven keys at an uneven typist's rhythm, each a little different, all ringing
    // out before the loop point.
    struct Key { double at, gain, pitch; };
    constexpr std::array<Key, 7> keys{{{0.02, 1.0, 1.0}, {0.15, 0.8, 1.08}, {0.27, 0.9, 0.95}, {0.43, 1.0, 1.02},
                                        {0.55, 0.75, 1.1}, {0.70, 0.95, 0.97}, {0.81, 0.85, 1.05}}};
    Noise noise(0x7E7E);
    for (const Key& k : keys) {
        addNoiseBurst(b, noise, k.at, 0.004, 0.9 * k.gain, 1500.0, 6000.0);          // type bar striking
        addNoiseBurst(b, noise, k.at + 0.012, 0.003, 0.35 * k.gain, 1200.0, 5000.0);  // key returning
        addPartial(b, k.at, 220.0 * k.pitch, 0.011, 0.5 * k.gain);                    // the body's thock
        addPartial(b, k.at, 3200.0 * k.pitch, 0.011, 0.08 * k.gain);                  // and its bell-metal
    }
}

void crashAt(Buffer& b, Noise& noise, double at, double gain) {
    HighPass hp(60.0);
    LowPass lp(2500.0);
    Decay decay(0.12);
    addAt(b, at, 1.2, false, [&](double t) { return lp(hp(noise.next())) * 0.9 * gain * attack(t, 0.002) * decay(); });
    addThump(b, at, 65.0, 40.0, 0.05, 0.15, 0.9 * gain);
    // Bent panels ring at inharmonic partials, each dying at its own rate.
    constexpr std::array<double, 5> partials{310.0, 523.0, 797.0, 1174.0, 1633.0};
    for (std::size_t p = 0; p < partials.size(); ++p)
        addPartial(b, at + 0.004 * p, partials[p], 0.35 - 0.05 * p, (0.25 - 0.035 * p) * gain, 0.003);
    for (int i = 0; i < 14; ++i) {  // debris settling
        const double when = at + noise.range(0.05, 0.9);
        addNoiseBurst(b, noise, when, 0.008, noise.range(0.1, 0.3) * gain, 1800.0, 8000.0);
    }
}

void crash(Buffer& b) {
    Noise noise(0xC4A5);
    crashAt(b, noise, 0.0, 1.0);
}

void accident(Buffer& b) {
    Noise noise(0xACC1);
    // Tyres screeching: a wavering tone over hiss, building until the impact.
    constexpr double kImpactSec = 0.9;
    double phase = 0.0, wander = 0.0;
    HighPass hp(1000.0);
    LowPass lp(3000.0);
    addAt(b, 0.0, kImpactSec + 0.05, false, [&](double t) {
        wander = 0.995 * wander + 0.005 * noise.next() * 400.0;
        phase += (1150.0 + 120.0 * sine(9.0 * t) + wander) / kRate;
        const double tone = sine(phase) + 0.3 * sine(2.0 * phase) + 0.15 * sine(3.0 * phase);
        const double hiss = lp(hp(noise.next())) * 0.5;
        const double env = smoothstep(t / 0.25) * (t < kImpactSec ? 1.0 : std::exp(-(t - kImpactSec) / 0.01));
        return (tone * 0.4 + hiss) * 0.5 * env;
    });
    crashAt(b, noise, kImpactSec, 1.0);
    for (int i = 0; i < 10; ++i) {  // glass
        const double when = kImpactSec + noise.range(0.05, 0.7);
        addPartial(b, when, noise.range(3000.0, 6000.0), 0.02, 0.12);
    }
}

void scream(Buffer& b) {
    Noise noise(0x5C8E);
    Voice<3> ah({{{850.0, 120.0, 1.0}, {1250.0, 150.0, 0.6}, {2900.0, 300.0, 0.25}}}, 7000.0, 0.5);
    const double len = 0.8;
    double jitter = 0.0;
    HighPass breathHp(2000.0);
    addAt(b, 0.0, len, false, [&](double t) {
        // Up to the cry's peak, then a slow fall; vibrato once the voice has caught.
        double f0 = 480.0 + 420.0 * smoothstep(t / 0.12) - 200.0 * smoothstep((t - 0.15) / 0.65);
        f0 *= 1.0 + 0.025 * smoothstep((t - 0.1) / 0.1) * sine(7.0 * t);
        jitter = 0.99 * jitter + 0.01 * noise.next();
        f0 *= 1.0 + 0.02 * jitter;
        const double env = attack(t, 0.04) * (t > len - 0.25 ? 0.5 + 0.5 * std::cos(kPi * (t - (len - 0.25)) / 0.25) : 1.0);
        return (ah(f0) * 0.5 + breathHp(noise.next()) * 0.05) * env;
    });
}

void gunshot(Buffer& b) {
    Noise noise(0x6A75);
    Buffer dry(b.size(), 0.f);
    // The crack is kept below 6 kHz: above that a phone speaker only hisses.
    addNoiseBurst(dry, noise, 0.0, 0.005, 0.8, 800.0, 6000.0);   // the crack
    addNoiseBurst(dry, noise, 0.0, 0.05, 0.8, 40.0, 1200.0);     // the blast
    addThump(dry, 0.0, 140.0, 50.0, 0.03, 0.05, 0.9);
    // One muffled echo off the buildings.
    const std::size_t delay = static_cast<std::size_t>(sampleAt(0.11));
    LowPass echoLp(1500.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float echo = echoLp(i >= delay ? dry[i - delay] : 0.f);
        b[i] += dry[i] + 0.28f * echo;
    }
}

void death(Buffer& b) {
    Noise noise(0xDEAD);
    Voice<3> oh({{{500.0, 100.0, 1.0}, {850.0, 120.0, 0.5}, {2500.0, 250.0, 0.15}}}, 4000.0, 1.0);
    Decay sink(0.3);
    // A short groan that sinks and fades, the body meeting the ground under its
    // end: softer than the groan, so the sound dies away rather than ends on a bang.
    addAt(b, 0.0, 0.55, false, [&](double t) {
        const double f0 = 85.0 + 85.0 * sink();
        return oh(f0) * 0.6 * attack(t, 0.04) * (1.0 - smoothstep(t / 0.55));
    });
    addThump(b, 0.42, 70.0, 45.0, 0.04, 0.06, 0.18);
    addNoiseBurst(b, noise, 0.42, 0.035, 0.1, 40.0, 900.0);
}

// Hi-lo: the pitch rests on each tone for most of its half second and glides
// between them in about 40 ms (a tanh of a sine), the way a real two-tone horn
// slurs, instead of jumping. Over the clip the glide averages out to the mean of
// the tones, so the wave ends on whole cycles and the loop point is seamless; the
// tone is kept mellow with two soft overtones.
void siren(Buffer& b) {
    constexpr double kHighHz = 960.0, kLowHz = 770.0;
    constexpr double kCycleSec = 1.0;  // high, then low
    constexpr double kSharpness = 8.0;
    const double mid = 0.5 * (kHighHz + kLowHz), swing = 0.5 * (kHighHz - kLowHz);
    auto pitch = [&](std::size_t i) {
        return mid + swing * std::tanh(kSharpness * sine(i / kRate / kCycleSec)) / std::tanh(kSharpness);
    };
    // Measured, then scaled to whole cycles, so the seam holds whatever the rounding.
    double cycles = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) cycles += pitch(i) / kRate;
    const double scale = std::max(1.0, std::round(cycles)) / cycles;
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] += static_cast<float>(0.5 * (sine(phase) + 0.22 * sine(2.0 * phase) + 0.07 * sine(3.0 * phase)));
        phase += pitch(i) * scale / kRate;
    }
}

// A punch: a swish of air as the fist travels, then a short, round thump with a
// muffled smack on top. Low and quick, the hero's own sound.
void punch(Buffer& b) {
    Noise noise(0x9A7C);
    constexpr double kLandSec = 0.035;
    HighPass hp(700.0);
    LowPass lp(2500.0);
    addAt(b, 0.0, kLandSec + 0.02, false, [&](double t) {
        const double env = smoothstep(t / kLandSec) * (t > kLandSec ? std::exp(-(t - kLandSec) / 0.004) : 1.0);
        return lp(hp(noise.next())) * 0.3 * env;
    });
    addThump(b, kLandSec, 190.0, 70.0, 0.015, 0.04, 1.0);
    addNoiseBurst(b, noise, kLandSec, 0.01, 0.6, 150.0, 2200.0);
}

// The shield leaving the hand: the rim rings bright and short, then the air past
// its edge rises and falls as it spins away, pulsing at the spin.
void shield(Buffer& b) {
    Noise noise(0x5E1D);
    constexpr std::array<double, 4> rim{1320.0, 2090.0, 2870.0, 3710.0};
    for (std::size_t p = 0; p < rim.size(); ++p) addPartial(b, 0.0, rim[p], 0.1 - 0.018 * p, 0.3 - 0.06 * p, 0.002);
    HighPass hp(500.0);
    LowPass lp(3000.0);
    addAt(b, 0.02, 0.56, false, [&](double t) {
        const double env = smoothstep(t / 0.12) * (1.0 - smoothstep((t - 0.15) / 0.38));
        const double spin = 0.7 + 0.3 * sine(12.0 * t);
        return lp(hp(noise.next())) * 0.6 * env * spin;
    });
}

// Someone struck: a dull, low thud of the body and a short "uh" that falls away.
void hit(Buffer& b) {
    Noise noise(0x417);
    addThump(b, 0.0, 120.0, 55.0, 0.02, 0.05, 0.9);
    addNoiseBurst(b, noise, 0.0, 0.018, 0.4, 80.0, 1200.0);
    Voice<3> uh({{{650.0, 110.0, 1.0}, {1100.0, 130.0, 0.45}, {2500.0, 250.0, 0.12}}}, 4000.0, 0.8);
    addAt(b, 0.02, 0.24, false, [&](double t) {
        const double f0 = 210.0 - 60.0 * smoothstep(t / 0.2);
        return uh(f0) * 0.35 * attack(t, 0.015) * (1.0 - smoothstep(t / 0.24));
    });
}

// --- music ------------------------------------------------------------------------------

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void music(Buffer& b) {
    constexpr double kBeat = 0.5;
    constexpr double kBar = 4 * kBeat;
    Noise noise(0x3051C);

    struct Chord { int bass; std::array<int, 3> tones; };
    constexpr Chord C{48, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}};
    constexpr std::array<Chord, 8> bars{C, G, Am, F, C, G, F, G};

    struct Note { int bar; double beat, beats; int midi; };
    constexpr std::array<Note, 34> melody{{
        {0, 0, 1, 76}, {0, 1, 1, 79}, {0, 2, 1, 76}, {0, 3, 1, 72},
        {1, 0, 1, 74}, {1, 1, 1, 67}, {1, 2, 1, 71}, {1, 3, 1, 74},
        {2, 0, 1, 72}, {2, 1, 1, 76}, {2, 2, 1.5, 81}, {2, 3.5, 0.5, 79},
        {3, 0, 2, 77}, {3, 2, 1, 76}, {3, 3, 1, 72},
        {4, 0, 1, 76}, {4, 1, 1, 79}, {4, 2, 1, 84}, {4, 3, 1, 79},
        {5, 0, 1, 74}, {5, 1, 1, 79}, {5, 2, 1, 83}, {5, 3, 0.5, 81}, {5, 3.5, 0.5, 79},
        {6, 0, 1, 81}, {6, 1, 1, 77}, {6, 2, 1, 72}, {6, 3, 1, 74},
        {7, 0, 1, 71}, {7, 1, 1, 74}, {7, 2, 2, 79},
        // a soft answer an octave down under the long notes
        {3, 0.5, 1.5, 65}, {7, 2.5, 1.5, 67}, {2, 2.5, 1.0, 69},
    }};

    // Every voice wraps its tail to the start, so the loop point is seamless.
    auto lead = [&](double at, double dur, double hz, double amp) {
        double phase = 0.0;
        Decay bloom(0.15);
        addAt(b, at, dur + 0.1, true, [&](double t) {
            phase += hz * (1.0 + 0.004 * smoothstep((t - 0.2) / 0.2) * sine(5.0 * t)) / kRate;
            const double tri = sine(phase) + sine(3.0 * phase) / 9.0 + sine(5.0 * phase) / 25.0;
            const double env = attack(t, 0.02) * (0.8 + 0.2 * bloom()) * (t > dur ? std::max(0.0, 1.0 - (t - dur) / 0.1) : 1.0);
            return tri * amp * env;
        });
    };
    auto pluck = [&](double at, double hz, double amp) {
        Decay decay(0.3);
        addAt(b, at, 0.9, true, [&](double t) {
            const double env = attack(t, 0.005) * decay() * std::max(0.0, 1.0 - t / 0.9);
            return (sine(hz * t) + 0.3 * sine(2.0 * hz * t)) * amp * env;
        });
    };
    auto bass = [&](double at, double dur, double hz, double amp) {
        Decay decay(0.8);
        addAt(b, at, dur + 0.05, true, [&](double t) {
            const double env = attack(t, 0.01) * decay() * (t > dur ? std::max(0.0, 1.0 - (t - dur) / 0.05) : 1.0);
            return (sine(hz * t) + 0.35 * sine(2.0 * hz * t)) * amp * env;
        });
    };
    auto hat = [&](double at, double amp) {
        HighPass hp(6000.0);
        Decay decay(0.015);
        addAt(b, at, 0.08, true, [&](double) { return hp(noise.next()) * amp * decay(); });
    };
    auto snare = [&](double at) {
        LowPass lp(4000.0);
        Decay rattle(0.05), body(0.04);
        addAt(b, at, 0.25, true, [&](double t) {
            return (lp(noise.next()) * 0.1 * rattle() + sine(190.0 * t) * 0.06 * body()) * attack(t, 0.001);
        });
    };
    auto kick = [&](double at) { addThump(b, at, 110.0, 45.0, 0.03, 0.09, 0.35, true); };

    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        const double t0 = bar * kBar;
        const Chord& ch = bars[bar];
        constexpr std::array<int, 8> arp{0, 1, 2, 3, 2, 1, 2, 1};  // 3 is the root an octave up
        for (std::size_t e = 0; e < arp.size(); ++e) {
            const int note = arp[e] == 3 ? ch.tones[0] + 12 : ch.tones[static_cast<std::size_t>(arp[e])];
            pluck(t0 + e * kBeat / 2, midiHz(note), e % 2 ? 0.07 : 0.1);
        }
        bass(t0, 1.5 * kBeat, midiHz(ch.bass), 0.22);
        bass(t0 + 1.5 * kBeat, 0.5 * kBeat, midiHz(ch.bass + 7), 0.16);
        bass(t0 + 2 * kBeat, kBeat, midiHz(ch.bass), 0.2);
        bass(t0 + 3 * kBeat, 0.5 * kBeat, midiHz(ch.bass + 12), 0.15);
        bass(t0 + 3.5 * kBeat, 0.5 * kBeat, midiHz(ch.bass + 7), 0.15);
        kick(t0);
        kick(t0 + 2 * kBeat);
        if (bar % 4 == 3) kick(t0 + 2.5 * kBeat);
        snare(t0 + kBeat);
        snare(t0 + 3 * kBeat);
        for (int e = 0; e < 8; ++e) hat(t0 + e * kBeat / 2, e % 2 ? 0.05 : 0.025);
    }
    for (const Note& n : melody)
        lead(n.bar * kBar + n.beat * kBeat, n.beats * kBeat - 0.03, midiHz(n.midi), n.midi < 70 ? 0.1 : 0.2);
}

// --- output ---------------------------------------------------------------------------

// The loudest sample of each clip lands here; volumes then only come from sources.
float targetPeak(AudioClipId id) {
    switch (id) {
        case AudioClipId::Click: return 0.6f;
        case AudioClipId::Typewriter: return 0.7f;
        case AudioClipId::Siren: return 0.5f;   // a steady tone: at 0.6 it was the loudest thing in the street
        case AudioClipId::Scream: return 0.7f;
        case AudioClipId::Music: return 0.6f;
        case AudioClipId::Gunshot: return 0.9f;
        default: return 0.8f;
    }
}

}  // namespace

std::vector<std::int16_t> synthesizeAudioClip(AudioClipId id) {
    Buffer buf(audioClipSampleCount(id), 0.f);
    switch (id) {
        case AudioClipId::Click: click(buf); break;
        case AudioClipId::Typewriter: typewriter(buf); break;
        case AudioClipId::Accident: accident(buf); break;
        case AudioClipId::Crash: crash(buf); break;
        case AudioClipId::Scream: scream(buf); break;
        case AudioClipId::Gunshot: gunshot(buf); break;
        case AudioClipId::Death: death(buf); break;
        case AudioClipId::Siren: siren(buf); break;
        case AudioClipId::Music: music(buf); break;
        case AudioClipId::Punch: punch(buf); break;
        case AudioClipId::Shield: shield(buf); break;
        case AudioClipId::Hit: hit(buf); break;
        case AudioClipId::Count: break;
    }
    // One-shots start and end at rest so they never click on or off.
    if (!audioClipInfo(id).seamlessLoop && !buf.empty()) {
        const std::size_t in = std::min<std::size_t>(buf.size(), static_cast<std::size_t>(sampleAt(0.002)));
        const std::size_t out = std::min<std::size_t>(buf.size(), static_cast<std::size_t>(sampleAt(0.01)));
        for (std::size_t i = 0; i < in; ++i) buf[i] *= static_cast<float>(i) / static_cast<float>(in);
        for (std::size_t i = 0; i < out; ++i) buf[buf.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
    float peak = 0.f;
    for (float x : buf) peak = std::max(peak, std::fabs(x));
    const float gain = peak > 0.f ? targetPeak(id) / peak : 0.f;
    std::vector<std::int16_t> pcm(buf.size());
    for (std::size_t i = 0; i < buf.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(buf[i] * gain, -1.f, 1.f) * 32767.f));
    return pcm;
}

std::shared_ptr<const AudioClipBank> AudioClipBank::synthesize() {
    auto bank = std::make_shared<AudioClipBank>();
    for (const AudioClipInfo& c : kClips) bank->pcm_[static_cast<std::size_t>(c.id)] = synthesizeAudioClip(c.id);
    return bank;
}

}  // namespace bp
