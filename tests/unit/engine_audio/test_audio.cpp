/*
 * Tests sound sources against an audio clock that the tests move by hand. The fixture starts audio
 * without asking for a device, so Audio::Update(dt) alone decides how far a clip has played. A
 * test makes a source on its own game object, plays it, moves the clock and reads the source's
 * state or the play history. One test lets engine frames drive the clock instead, and the last one
 * opens SDL's dummy driver to count real mixer channels.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

using namespace engine;

namespace {

// The length follows from the number of samples: 1 s at the default rate is 1000 samples, and 0 s
// gives a clip with none.
AudioClipPtr Clip(const std::string& name, float seconds, int rate = 1000) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->samples.assign(size_t(seconds * float(rate)), 100);
    return clip;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Engine::Reset(true);
        Audio::Init(false);
        Audio::ClearHistory();
    }
    void TearDown() override {
        // The engine goes first, so that sources dropped by the reset still find the audio
        // running.
        Engine::Reset(true);
        Audio::Shutdown();
    }

    // The game object owns the source, so callers must not delete the pointer or use it after the
    // object is destroyed.
    AudioSource* Source(AudioClipPtr clip, bool loop = false) {
        auto* go = GameObject::Create("speaker");
        auto* src = go->AddComponent<AudioSource>();
        src->clip = std::move(clip);
        src->loop = loop;
        return src;
    }
};

}  // namespace

TEST_F(AudioTest, PlaysForTheClipsLength) {
    AudioSource* src = Source(Clip("kick", 1.0f));
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Audio::Update(0.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-4f);
    // The clock stands at 0.99 s here and at 1.01 s after the next step, which brackets the end of
    // the clip. Once it has ended, time() is back at 0.
    Audio::Update(0.49f);
    EXPECT_TRUE(src->isPlaying());
    Audio::Update(0.02f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
}

TEST_F(AudioTest, ALoopPlaysUntilStoppedAndItsTimeWraps) {
    AudioSource* src = Source(Clip("engine", 1.0f), true);
    src->Play();
    for (int i = 0; i < 9; ++i) Audio::Update(0.25f);  // 2.25 s
    EXPECT_TRUE(src->isPlaying());
    // 2.25 s into a 1 s loop is 0.25 s into its third round.
    EXPECT_NEAR(src->time(), 0.25f, 1e-4f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    Audio::Update(0.1f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, StopEndsAtOnceAndPlayRestartsFromTheBeginning) {
    AudioSource* src = Source(Clip("whistle", 1.0f));
    src->Play();
    Audio::Update(0.6f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    EXPECT_EQ(src->time(), 0.0f);
    // This is 1.2 s after the first Play but 0.6 s after the second.
    Audio::Update(0.6f);
    EXPECT_TRUE(src->isPlaying());  // a full second again, not what was left
}

TEST_F(AudioTest, MuteKeepsPlayingSilently) {
    AudioSource* src = Source(Clip("music", 1.0f));
    src->Play();
    src->mute = true;
    Audio::Update(0.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-4f);
    src->mute = false;
    Audio::Update(0.6f);
    EXPECT_FALSE(src->isPlaying());  // muting did not hold the clock
}

TEST_F(AudioTest, PauseHoldsTheTimeAndUnPauseGoesOn) {
    AudioSource* src = Source(Clip("music", 1.0f));
    src->Play();
    Audio::Update(0.3f);
    src->Pause();
    // A paused source reports that it is not playing but keeps its time, unlike a stopped one.
    EXPECT_FALSE(src->isPlaying());
    Audio::Update(5.0f);
    EXPECT_NEAR(src->time(), 0.3f, 1e-4f);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    // The 5 s spent paused do not count: 0.3 + 0.6 = 0.9 s is still inside the clip, and 0.2 s
    // more ends it.
    Audio::Update(0.6f);
    EXPECT_TRUE(src->isPlaying());
    Audio::Update(0.2f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, HistoryRecordsEveryPlayWithClipAndVolume) {
    AudioSource* src = Source(Clip("hit", 0.2f));
    // The clock need not stand at 0 here, so the recorded times are compared with this start.
    double t0 = Audio::Now();
    src->volume = 0.4f;
    src->Play();
    Audio::Update(1.0f);
    // The first entry must keep 0.4, because an entry holds the volume and mute as they were when
    // Play was called.
    src->volume = 0.8f;
    src->mute = true;
    src->Play();
    const auto& h = Audio::History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].clipName, "hit");
    EXPECT_FLOAT_EQ(h[0].volume, 0.4f);
    EXPECT_DOUBLE_EQ(h[0].time, t0);
    EXPECT_FALSE(h[0].mute);
    EXPECT_FLOAT_EQ(h[1].volume, 0.8f);
    EXPECT_DOUBLE_EQ(h[1].time, t0 + 1.0);
    EXPECT_TRUE(h[1].mute);
    Audio::ClearHistory();
    EXPECT_TRUE(Audio::History().empty());
}

TEST_F(AudioTest, NothingPlaysWithoutAClipOrWhileSwitchedOff) {
    AudioSource* none = Source(nullptr);
    none->Play();
    EXPECT_FALSE(none->isPlaying());

    AudioSource* off = Source(Clip("hit", 1.0f));
    off->SetEnabled(false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());

    // A clip without samples is accepted and recorded, but it is over at once. A missing clip or a
    // disabled source is turned away before the history is written.
    AudioSource* empty = Source(Clip("empty", 0.0f));
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    // Only the empty clip was actually started.
    ASSERT_EQ(Audio::History().size(), 1u);
    EXPECT_EQ(Audio::History()[0].clipName, "empty");
}

// One way to silence a source. The name becomes part of the test's name, so it must be unique and
// free of spaces; the lambdas capture nothing and so convert to the plain function pointer.
struct SwitchOffCase {
    const char* name;
    void (*off)(AudioSource*);
};

// Adds a parameter to the AudioTest fixture, so its set-up and Source() serve these cases too.
class AudioSwitchOffTest : public AudioTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(AudioSwitchOffTest, StopsTheSound) {
    AudioSource* src = Source(Clip("engine", 1.0f), true);
    // The Ref tells whether the source still exists. The raw pointer must not be used after the
    // frame below, which may have destroyed it.
    Ref<AudioSource> ref(src);
    src->Play();
    GetParam().off(src);
    Engine::Frame(0.0f);  // destruction happens at the end of a frame
    if (AudioSource* alive = ref.get()) {
        EXPECT_FALSE(alive->isPlaying());
        // Both switches are turned on, whichever one the case turned off, so the source is fully
        // active when it is asked again.
        alive->SetEnabled(true);
        alive->gameObject()->SetActive(true);
        EXPECT_FALSE(alive->isPlaying());  // coming back does not resume it
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioSwitchOffTest,
                         ::testing::Values(SwitchOffCase{"Disabled", [](AudioSource* s) { s->SetEnabled(false); }},
                                           SwitchOffCase{"ObjectInactive",
                                                         [](AudioSource* s) { s->gameObject()->SetActive(false); }},
                                           SwitchOffCase{"ComponentDestroyed",
                                                         [](AudioSource* s) { GameObject::Destroy(s); }},
                                           SwitchOffCase{"ObjectDestroyed",
                                                         [](AudioSource* s) { GameObject::Destroy(s->gameObject()); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, PlayOnAwakeStartsOnEveryEnable) {
    auto* go = GameObject::Create("music");
    // The object is inactive while the source is set up. Otherwise the source would be enabled
    // before it had its clip and its playOnAwake flag.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Clip("theme", 3.0f);
    src->playOnAwake = true;
    EXPECT_TRUE(Audio::History().empty());
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    go->SetActive(false);
    go->SetActive(true);
    // One play for each of the two times the object became active.
    EXPECT_EQ(Audio::History().size(), 2u);
}

TEST_F(AudioTest, RunsOnRealTimeWhileTheGameIsPaused) {
    // The hook ties the audio clock to engine frames. Its dt is real time, so a time scale of 0
    // does not stop the sound.
    Engine::SetLateHook([](float dt) { Audio::Update(dt); });
    AudioSource* src = Source(Clip("jingle", 1.0f));
    src->Play();
    Time::timeScale = 0;
    Engine::RunFrames(30, 1.0f / 60.0f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
    // 30 frames make 0.5 s, and with these 35 it is about 1.08 s, past the end of the clip.
    Engine::RunFrames(35, 1.0f / 60.0f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, SwappingTheClipDoesNotChangeWhatPlays) {
    AudioSource* src = Source(Clip("long", 2.0f));
    src->Play();
    // The playing sound keeps the clip it started with: after 1 s the short clip would be over,
    // but the 2 s one is not.
    src->clip = Clip("short", 0.1f);
    Audio::Update(1.0f);
    EXPECT_TRUE(src->isPlaying());
}

// The mixer itself, on SDL's dummy driver (no sound card needed). Skipped when
// SDL cannot open even that.
TEST_F(AudioTest, MixerChannelsFollowTheSources) {
    // SDL reads this variable when it opens the audio, so it must be set before Init.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::Init(true);
    if (!Audio::HasDevice()) GTEST_SKIP() << "no dummy audio driver";
    auto clip = Clip("long", 30.0f, 22050);  // mono at another rate: converted
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {  // more than the first allocation of channels
        sources.push_back(Source(clip, i % 2 == 0));
        sources.back()->Play();
    }
    EXPECT_EQ(Audio::PlayingChannels(), 40);
    sources[0]->Stop();
    GameObject::Destroy(sources[1]->gameObject());
    // Destruction waits for the end of the frame, so the channel of the destroyed source is free
    // only after this. One stopped and one destroyed leave 38 of 40.
    Engine::Frame(0.0f);
    EXPECT_EQ(Audio::PlayingChannels(), 38);
    sources[2]->Play();  // a restart keeps one channel
    EXPECT_EQ(Audio::PlayingChannels(), 38);
    // Shutdown ends even the looping sources and frees their channels. TearDown calls it again, so
    // a second call must do no harm.
    Audio::Shutdown();
    EXPECT_EQ(Audio::PlayingChannels(), 0);
    EXPECT_FALSE(sources[2]->isPlaying());
}
