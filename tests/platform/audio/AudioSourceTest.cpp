/*
 * Drives AudioSource through whole 1/60 s frames and checks what the game sees, such as playing,
 * paused, time and volume, apart from what the mixer does. Most tests use an engine with an
 * AudioSystem but no device, so only the source's own bookkeeping is at work. The later ones open
 * a device on a dummy driver and read channelState to watch mixer channels being given, silenced
 * and returned. Game calls such as play or stop change the source at once, while the tests run a
 * frame before expecting the mixer to follow. Expected frame counts come from clip lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "platform/core/Log.h"

namespace bp::test {
namespace {

// Takes the fixture's defaults: an AudioSystem is added but no device is asked for. Each test gets
// a fresh engine and scene, while the synthesized clips are shared by the whole program.
struct Headless : AudioFixture, ::testing::Test {};

// --- one-shots end after their clip, on unscaled time ---------------------------

struct OneShotCase {
    // Serves both to look up the clip and as the first part of the generated test name, so it may
    // hold only letters, digits and underscores.
    const char* clip;
    // At 0 game time stands still, yet the clip must still end on schedule, which shows that
    // playback counts unscaled time.
    float timeScale;
};

class OneShot : public ::testing::TestWithParam<OneShotCase> {};

TEST_P(OneShot, PlaysForExactlyItsClipLengthWhateverTheTimeScale) {
    // The second pass has no AudioSystem at all, so the end of a one-shot has to come from the
    // source's own clock and not from the system or the mixer.
    for (bool withSystem : {true, false}) {
        AudioFixture f(false, withSystem);
        f.engine->setTimeScale(GetParam().timeScale);
        AudioSource& s = f.source("Src", GetParam().clip);
        s.play();
        EXPECT_TRUE(s.playing());
        // The clip must end on exactly the n-th frame. A click of 0.06 s is 3.6 frames, rounded up
        // to 4: it still plays after 3 and has ended after 4.
        const int n = AudioFixture::framesFor(findAudioClip(GetParam().clip)->durationSec);
        f.frames(n - 1);
        EXPECT_TRUE(s.playing()) << GetParam().clip << " ends early; system " << withSystem;
        f.frames(1);
        EXPECT_FALSE(s.playing()) << GetParam().clip << " outlasts its clip; system " << withSystem;
        // An ended source is neither playing nor paused, so a later unPause has nothing to resume.
        EXPECT_FALSE(s.paused());
    }
}

// The typewriter and siren clips are made to loop, but source() leaves loop off here, so they too
// must stop after one pass. Looping is decided by the source, not by the clip.
INSTANTIATE_TEST_SUITE_P(Clips, OneShot,
                         ::testing::Values(OneShotCase{"click", 1.f}, OneShotCase{"typewriter", 1.f},
                                           OneShotCase{"scream", 0.f}, OneShotCase{"gunshot", 1.f},
                                           OneShotCase{"crash", 0.f}, OneShotCase{"accident", 0.5f},
                                           OneShotCase{"death", 1.f}, OneShotCase{"siren", 0.f}),
                         [](const auto& i) {
                             // Test names cannot contain a decimal point, so the scale is written
                             // in tenths: 0.5 becomes "accident_scale5" and 1 becomes
                             // "click_scale10".
                             return std::string(i.param.clip) + "_scale" + std::to_string(int(i.param.timeScale * 10));
                         });

// --- loops, pause, restart ----------------------------------------------------------

TEST_F(Headless, LoopPlaysUntilStoppedAndClearingLoopLetsThePassFinish) {
    AudioSource& music = source("Music", "music", true);
    music.play();
    frames(60 * 20);  // longer than the 16 s loop
    EXPECT_TRUE(music.playing());
    // The position wraps at the clip's length: 1200 frames are 20 s, and 20 - 16 leaves 4 s into
    // the second pass. The tolerance absorbs rounding from adding up that many float frame times.
    EXPECT_NEAR(music.time(), 4.0, 1e-3);
    music.stop();
    EXPECT_FALSE(music.playing());

    AudioSource& siren = source("Siren", "siren", true);  // 2 s a pass
    siren.play();
    frames(180);  // 1 s into the second pass
    // Clearing the flag must not cut the sound or count from the first play. At 3 s the siren is
    // halfway through its 2 s pass, so 60 frames remain: 59 keep it playing and the 60th ends it.
    siren.loop = false;
    frames(59);
    EXPECT_TRUE(siren.playing()) << "the pass that was playing finishes";
    frames(1);
    EXPECT_FALSE(siren.playing());
}

TEST_F(Headless, PauseHoldsThePositionThroughAnyWaitAndUnpauseGoesOnFromIt) {
    AudioSource& s = source("Crash", "crash");  // 1.2 s
    s.play();
    frames(30);
    s.pause();
    EXPECT_TRUE(s.paused());
    EXPECT_FALSE(s.playing());
    // Ten seconds, far more than the 0.7 s left, so a clock that kept running while paused would
    // show up in both checks below.
    frames(600);
    EXPECT_TRUE(s.paused()) << "a paused one-shot does not run out";
    EXPECT_NEAR(s.time(), 0.5, 1e-6);
    s.unPause();
    EXPECT_TRUE(s.playing());
    // The crash lasts 72 frames and 30 were used before the pause, so 42 remain: it plays through
    // 41 and ends on the next.
    frames(41);
    EXPECT_TRUE(s.playing());
    frames(1);
    EXPECT_FALSE(s.playing()) << "0.5 s before the pause + 0.7 s after it";
    s.pause();
    EXPECT_FALSE(s.paused()) << "nothing to pause once it ended";
    s.unPause();
    EXPECT_FALSE(s.playing());
}

TEST_F(Headless, PlayWhilePlayingStartsAgainFromTheBeginning) {
    AudioSource& s = source("Click", "click");  // 0.06 s: 4 frames
    s.play();
    frames(3);
    s.play();
    EXPECT_EQ(s.time(), 0.0);
    // Six frames have now run since the first play, two more than the clip lasts, so the source
    // can be playing only if the second play reset its clock.
    frames(3);
    EXPECT_TRUE(s.playing());
    frames(1);
    EXPECT_FALSE(s.playing());
}

TEST_F(Headless, MuteAndVolumeChangeNothingButLevel) {
    AudioSource& s = source("Music", "music", true);
    s.mute = true;
    s.play();
    frames(5);
    EXPECT_TRUE(s.playing()) << "a muted source still plays (it is only silent)";
    // The setter clamps to 0..1 immediately, so no frame is needed before the check.
    s.setVolume(1.7f);
    EXPECT_EQ(s.volume, 1.f);
    s.setVolume(-3.f);
    EXPECT_EQ(s.volume, 0.f);
    s.volume = 4.f;  // written straight into the field, as a script does
    // A direct write bypasses the setter, so the value is brought into range only when a frame
    // runs. NaN compares false with everything and could slip through a plain clamp; it has to end
    // up as silence.
    frames(1);
    EXPECT_EQ(s.volume, 1.f);
    s.volume = std::numeric_limits<float>::quiet_NaN();
    frames(1);
    EXPECT_EQ(s.volume, 0.f);
}

// --- activation --------------------------------------------------------------------------

TEST_F(Headless, DeactivationStopsAndPlayOnAwakePlaysOnEveryActivation) {
    Object& host = scene().createObject("Host");
    // The host is inactive while the fields are filled in, so the first activation already finds
    // the clip, loop and playOnAwake set.
    host.setActive(false);
    AudioSource& s = host.addComponent<AudioSource>();
    s.clip = AudioClipId::Siren;
    s.loop = true;
    s.playOnAwake = true;
    EXPECT_FALSE(s.playing());
    host.setActive(true);
    EXPECT_TRUE(s.playing());
    frames(10);
    host.setActive(false);
    EXPECT_FALSE(s.playing());
    // No frame runs between the deactivation and this count, so the source has to leave the system
    // right away.
    EXPECT_EQ(audio->sourceCount(), 0u) << "inactive sources cost the system nothing";
    host.setActive(true);
    EXPECT_TRUE(s.playing());
    // Reactivation starts from the beginning and does not resume at the ten frames played earlier.
    EXPECT_EQ(s.time(), 0.0);
    s.setEnabled(false);
    EXPECT_FALSE(s.playing());

    AudioSource& quiet = source("Quiet", "click");
    quiet.object().setActive(false);
    quiet.object().setActive(true);
    EXPECT_FALSE(quiet.playing()) << "without playOnAwake activation plays nothing";
}

TEST_F(Headless, SilentSourcesSayWhyInsteadOfFailing) {
    AudioSource& empty = source("Empty", "");
    empty.play();
    empty.pause();
    empty.unPause();
    EXPECT_FALSE(empty.playing());
    EXPECT_TRUE(engine->log().contains("AudioSource on \"Empty\": no clip to play"));

    // A clip nobody made never reaches a source: a script naming one is refused.
    const FieldInfo& clip = *registry.of<AudioSource>()->field("clip");
    std::string err;
    EXPECT_FALSE(clip.set(empty, Value("trumpet"), err));
    EXPECT_NE(err.find("unknown value \"trumpet\"; expected one of \"\", \"click\""), std::string::npos) << err;
    // A refused value leaves the field as it was.
    EXPECT_EQ(empty.clip, AudioClipId::None);
    ASSERT_TRUE(clip.set(empty, Value("siren"), err)) << err;
    EXPECT_EQ(clip.get(empty).asString(), "siren");

    AudioSource& off = source("Off", "click");
    off.object().setActive(false);
    off.play();
    EXPECT_FALSE(off.playing());
    EXPECT_TRUE(engine->log().contains("AudioSource on \"Off\": play() while inactive does nothing"));
    frames(2);
}

TEST_F(Headless, DestroyedSourcesLeaveTheSystem) {
    AudioSource& s = source("Gone", "music", true);
    s.play();
    frames(1);
    EXPECT_EQ(audio->sourceCount(), 1u);
    scene().destroy(s.object());
    // The count is read after a frame has run, unlike on deactivation, where the source is gone at
    // once.
    frames(1);
    EXPECT_EQ(audio->sourceCount(), 0u);
}

// --- scenes and scripts ---------------------------------------------------------------

TEST_F(Headless, SceneFieldsAreLoadedAndScriptsReadAndDriveSourcesByName) {
    std::string err;
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("Sounds", error)) << error;
    frames(1);
    Object* musicObj = scene().findWithTag("Music");
    ASSERT_NE(musicObj, nullptr);
    auto* music = musicObj->getComponent<AudioSource>();
    EXPECT_EQ(music->clip, AudioClipId::Music);
    EXPECT_FLOAT_EQ(music->volume, 0.3f);
    EXPECT_TRUE(music->playing()) << "playOnAwake at load";
    EXPECT_FALSE(scene().find("Hidden", true)->getComponent<AudioSource>()->playing());

    const TypeInfo* type = registry.of<AudioSource>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "AudioSource");
    AudioSource* button = scene().find("Buttons")->getComponent<AudioSource>();
    // Calls an operation by name, as a script would, with no argument, and hands back its result.
    // Callers that only want the effect, such as "play", ignore the value.
    auto query = [&](AudioSource& s, const char* op) {
        Value v;
        EXPECT_TRUE(Registry::callOperation(s, *type->operation(op), Value(), &v, err)) << err;
        return v;
    };
    // Stops the test here if the operation is missing, before query dereferences the pointer.
    ASSERT_NE(type->operation("playing"), nullptr);
    EXPECT_TRUE(type->operation("playing")->returnsValue);
    EXPECT_FALSE(query(*button, "playing").asBool());
    query(*button, "play");
    EXPECT_TRUE(query(*button, "playing").asBool());
    EXPECT_TRUE(Registry::callOperation(*button, *type->operation("setVolume"), Value(0.25), nullptr, err)) << err;
    // Reads through the field what the operation wrote, so both script routes must reach the same
    // volume.
    EXPECT_FLOAT_EQ(type->field("volume")->get(*button).asNumber(), 0.25);
    EXPECT_TRUE(type->field("mute")->set(*button, Value(true), err)) << err;
    EXPECT_TRUE(button->mute);
    EXPECT_FALSE(type->field("loop")->get(*button).asBool());
    for (const char* name : {"clip", "volume", "mute", "loop", "playOnAwake"}) EXPECT_NE(type->field(name), nullptr) << name;
    for (const char* name : {"play", "stop", "pause", "unPause", "setMute", "paused"}) EXPECT_NE(type->operation(name), nullptr) << name;
}

TEST_F(Headless, HeadlessNeverOpensADevice) {
    EXPECT_FALSE(audio->deviceOpen());
    EXPECT_EQ(audio->deviceError(), "") << "none was asked for";
    AudioSource& s = source("Src", "music", true);
    s.play();
    frames(2);
    // A channel of -1 means that the mixer holds nothing for this source, even though it is
    // playing for the game.
    EXPECT_EQ(audio->channelState(s).channel, -1);
}

// --- with a device -------------------------------------------------------------------------

// SDL's dummy driver mixes into nothing, so the mixer's own channels can be
// watched on any machine.
struct WithDevice : ::testing::Test {
    // SDL reads this variable when it opens audio, so it must be set before any fixture asks for a
    // device. That is why these tests build their AudioFixture as a local instead of inheriting
    // from it. The final 1 replaces a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(WithDevice, MixerChannelsFollowPlayPauseVolumeMuteAndStop) {
    AudioFixture f(true);
    // Opening runs alongside the frames, so deviceOpen means nothing definite until this wait is
    // over.
    f.audio->waitForDevice();
    if (!f.audio->deviceOpen()) GTEST_SKIP() << "no dummy audio driver: " << f.audio->deviceError();
    AudioSource& music = f.source("Music", "music", true);
    AudioSource& click = f.source("Click", "click");
    music.volume = 0.5f;
    music.play();
    click.play();
    f.frames(1);
    const auto m = f.audio->channelState(music);
    const auto c = f.audio->channelState(click);
    ASSERT_GE(m.channel, 0);
    ASSERT_GE(c.channel, 0);
    EXPECT_NE(m.channel, c.channel);
    EXPECT_TRUE(m.sounding);
    // Mixer volume runs from 0 to 128, so a source at 0.5 gives 64 and the untouched click gives
    // 128.
    EXPECT_EQ(m.volume, 64);
    EXPECT_EQ(c.volume, 128);

    music.mute = true;
    f.frames(1);
    EXPECT_EQ(f.audio->channelState(music).volume, 0) << "muted";
    EXPECT_TRUE(music.playing());
    music.mute = false;
    music.pause();
    f.frames(1);
    EXPECT_FALSE(f.audio->channelState(music).sounding) << "paused in the mixer too";
    music.unPause();
    f.frames(1);
    EXPECT_TRUE(f.audio->channelState(music).sounding);
    // Muting left the source's own volume at 0.5, so the old level returns without being set
    // again.
    EXPECT_EQ(f.audio->channelState(music).volume, 64);

    // Four frames have already run since play, and these four more put the click well past its
    // end.
    f.frames(AudioFixture::framesFor(0.06));
    EXPECT_FALSE(click.playing());
    EXPECT_EQ(f.audio->channelState(click).channel, -1) << "an ended one-shot gives its channel back";
    music.stop();
    f.frames(1);
    EXPECT_EQ(f.audio->channelState(music).channel, -1);
}

// The device opens beside the first frames: what was played before it was there
// starts on the mixer the frame it arrives, a loop from its start and a one-shot
// that still has time to run, and nothing is lost on the way.
TEST_F(WithDevice, SoundsPlayedBeforeTheDeviceOpenedStartWhenItArrives) {
    AudioFixture f(true);
    AudioSource& music = f.source("Music", "music", true);
    AudioSource& shot = f.source("Shot", "gunshot");
    music.play();
    shot.play();
    EXPECT_FALSE(f.audio->deviceOpen()) << "the frames see the device only once they take it over";
    EXPECT_EQ(f.audio->channelState(music).channel, -1);
    // Waiting runs no frames, so the gunshot's clock is still at zero and it has its full length
    // left when the device arrives.
    f.audio->waitForDevice();
    if (!f.audio->deviceOpen()) GTEST_SKIP() << "no dummy audio driver: " << f.audio->deviceError();
    f.frames(1);
    EXPECT_TRUE(f.audio->channelState(music).sounding);
    EXPECT_TRUE(f.audio->channelState(shot).sounding);
    EXPECT_EQ(f.audio->clips().samples(AudioClipId::Music).size(), audioClipSampleCount(AudioClipId::Music));
}

TEST_F(WithDevice, MoreSoundsThanChannelsKeepTheirStateAndTakeFreedChannels) {
    AudioFixture f(true);
    f.audio->waitForDevice();
    if (!f.audio->deviceOpen()) GTEST_SKIP() << "no dummy audio driver: " << f.audio->deviceError();
    std::vector<AudioSource*> all;
    // Four more loops than there are channels, so some must go without whichever way they are
    // shared out.
    for (int i = 0; i < AudioSystem::kChannels + 4; ++i) {
        all.push_back(&f.source("Siren" + std::to_string(i), "siren", true));
        all.back()->play();
    }
    f.frames(1);
    int withChannel = 0;
    for (AudioSource* s : all) {
        EXPECT_TRUE(s->playing()) << "a sound without a channel still plays for the game";
        withChannel += f.audio->channelState(*s).channel >= 0;
    }
    EXPECT_EQ(withChannel, AudioSystem::kChannels);
    // Stopping four lets the four loops that were left out come in.
    for (int i = 0; i < 4; ++i) all[static_cast<std::size_t>(i)]->stop();
    // Exactly kChannels loops are left, so every one of them can now have a channel.
    f.frames(1);
    for (std::size_t i = AudioSystem::kChannels; i < all.size(); ++i)
        EXPECT_GE(f.audio->channelState(*all[i]).channel, 0) << "loop " << i << " still waits";
    AudioSource& late = f.source("Late", "gunshot");
    late.play();
    f.frames(1);
    EXPECT_EQ(f.audio->channelState(late).channel, -1) << "no channel free: the one-shot is skipped";
    EXPECT_TRUE(late.playing());
    // Index 5 lies beyond the four already stopped, so this loop still holds a channel to give up.
    all[5]->stop();
    f.frames(1);
    // Loops wait for a channel but a one-shot that missed its start does not, since it would be
    // heard out of step with its event. The freed channel therefore stays open for the next sound.
    EXPECT_EQ(f.audio->channelState(late).channel, -1) << "and not started late";
    AudioSource& next = f.source("Next", "gunshot");
    next.play();
    f.frames(1);
    EXPECT_GE(f.audio->channelState(next).channel, 0) << "a new sound takes a freed channel";
}

}  // namespace
}  // namespace bp::test
