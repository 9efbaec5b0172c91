// The sound controller: persisted switches, one instance for the run, music
// muted rather than stopped; and the camera rectangle.
#include "GameCoreFixture.h"
#include "art/Sounds.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "game/CameraTools.h"

using namespace gamecore_test;

namespace {

// Builds small scenes around a controller, so a test decides when one is created and which later
// scenes bring another.
class SoundManagerTest : public GameCoreTest {
protected:
    // The pointer does not keep the controller alive: a second one destroys itself, so a test that
    // looks at it afterwards needs a Ref.
    SoundManager* Bring(const std::string& name = "SoundManager") {
        auto* obj = engine::GameObject::Create(name);
        auto* sm = obj->AddComponent<SoundManager>();
        sm->musicSource = obj->AddComponent<engine::AudioSource>();
        return sm;
    }
    // The builder runs before this returns, so a pointer it fills in can be used on the next line.
    void LoadScene(const std::string& name, std::function<void()> build = [] {}) {
        engine::SceneManager::Register(name, build);
        engine::SceneManager::LoadSceneNow(name);
    }
    AudioStorage Track(float volume = 0.6f) { return {art::sounds::MenuMusic(), volume}; }
};

TEST_F(SoundManagerTest, SwitchesArePersisted) {
    struct Case {
        const char* key;
        void (*set)(bool);
        bool (*get)();
    } cases[] = {{"sound", SoundManager::SetSound, SoundManager::Sound},
                 {"music", SoundManager::SetMusic, SoundManager::Music}};
    for (const auto& c : cases) {
        // Going off, on and off again shows both changes, whatever the switch was at the start.
        // The default of -1 tells a key that was not written from a stored 0.
        for (bool v : {false, true, false}) {
            c.set(v);
            EXPECT_EQ(c.get(), v) << c.key;
            EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), v ? 1 : 0) << c.key;
        }
    }
}

TEST_F(SoundManagerTest, CreationReadsTheStore) {
    // stored value (-1: none) -> switch after creation
    const std::pair<int, bool> cases[] = {{-1, true}, {1, true}, {0, false}, {5, false}};
    for (auto [stored, expected] : cases) {
        engine::Engine::Reset(true);
        // The store is closed before its folder is wiped and opened again afterwards, so no value
        // from the previous case is left in memory or on disk.
        engine::Prefs::Close();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Prefs::Open(dir);
        if (stored >= 0) {
            // Written straight to the store, past SetSound and SetMusic, so the switches can learn
            // of it at creation only.
            engine::Prefs::SetInt("sound", stored);
            engine::Prefs::SetInt("music", stored);
        }
        LoadScene("S", [this] { Bring(); });
        EXPECT_EQ(SoundManager::Sound(), expected) << stored;
        EXPECT_EQ(SoundManager::Music(), expected) << stored;
    }
}

TEST_F(SoundManagerTest, OneInstanceKeptAcrossScenes) {
    SoundManager* first = nullptr;
    LoadScene("A", [&] { first = Bring("first"); });
    ASSERT_EQ(SoundManager::Instance.get(), first);
    first->PlayIntroMusic(Track());
    // A Ref turns false once its object is destroyed, where a plain pointer would dangle.
    engine::Ref<SoundManager> second;
    LoadScene("B", [&] { second = Bring("second"); });
    engine::Engine::RunFrames(2);
    EXPECT_EQ(SoundManager::Instance.get(), first);
    EXPECT_TRUE(first->IsAlive());
    EXPECT_FALSE(second) << "the later copy destroys itself";
    EXPECT_TRUE(first->musicSource->isPlaying()) << "the first keeps playing";
    LoadScene("C");
    EXPECT_EQ(SoundManager::Instance.get(), first);
    EXPECT_TRUE(first->musicSource->isPlaying());
}

TEST_F(SoundManagerTest, MusicOffMutesWithoutStopping) {
    SoundManager* sm = nullptr;
    LoadScene("A", [&] { sm = Bring(); });
    sm->PlayIntroMusic(Track(0.6f));
    ASSERT_TRUE(sm->musicSource->isPlaying());
    EXPECT_TRUE(sm->musicSource->loop);
    EXPECT_FLOAT_EQ(sm->musicSource->volume, 0.6f);
    engine::Engine::RunFor(1.0f);
    SoundManager::SetMusic(false);
    EXPECT_TRUE(sm->musicSource->isPlaying());
    EXPECT_FLOAT_EQ(sm->musicSource->volume, 0.0f);
    // An unchanged count of plays shows that the same playback became audible again; isPlaying()
    // would also be true after a restart.
    const size_t plays = engine::Audio::History().size();
    SoundManager::SetMusic(true);
    EXPECT_TRUE(sm->musicSource->isPlaying());
    EXPECT_FLOAT_EQ(sm->musicSource->volume, 0.6f);
    EXPECT_EQ(engine::Audio::History().size(), plays) << "not restarted";
}

TEST_F(SoundManagerTest, NewTrackWhilePlayingOnlyBecomesCurrent) {
    SoundManager* sm = nullptr;
    LoadScene("A", [&] { sm = Bring(); });
    sm->PlayIntroMusic(Track(0.6f));
    const AudioStorage other{art::sounds::GameMusic(), 0.3f};
    // The source keeps its clip while it plays and only audioStorage changes. After the stop, the
    // call without an argument starts from audioStorage: the game track at 0.3.
    sm->PlayIntroMusic(other);
    EXPECT_EQ(sm->musicSource->clip, art::sounds::MenuMusic());
    ASSERT_TRUE(sm->audioStorage);
    EXPECT_EQ(sm->audioStorage->audio, art::sounds::GameMusic());
    sm->StopIntroMusic();
    EXPECT_FALSE(sm->musicSource->isPlaying());
    sm->PlayIntroMusic();
    EXPECT_EQ(sm->musicSource->clip, art::sounds::GameMusic());
    EXPECT_FLOAT_EQ(sm->musicSource->volume, 0.3f);
}

// No scene is loaded here, so the static setters have to work with no Instance to pass the change
// on to.
TEST_F(SoundManagerTest, WithoutControllerSwitchesStillChange) {
    SoundManager::SetMusic(false);
    EXPECT_FALSE(SoundManager::Music());
    EXPECT_EQ(engine::Prefs::GetInt("music", -1), 0);
}

TEST_F(SoundManagerTest, GameSceneBringsOneWhenNoneIsAlive) {
    LoadCore();
    ASSERT_TRUE(SoundManager::Instance);
    auto* sm = SoundManager::Instance.get();
    LoadCore();
    // Gives a surplus controller from the second load time to destroy itself before the pointers
    // are compared.
    engine::Engine::RunFrames(2);
    EXPECT_EQ(SoundManager::Instance.get(), sm);
}

TEST_F(SoundManagerTest, CameraSizeOfTheGameCamera) {
    LoadCore();
    const engine::Rect r = CameraTools::GetCameraSize();
    // The orthographic size is half the height, so 5 gives 10, and the 9:16 screen makes the width
    // 10 * 0.5625 = 5.625. The rectangle is centred on the camera, hence -2.8125 and -5.
    EXPECT_FLOAT_EQ(r.height, 10.0f);
    EXPECT_FLOAT_EQ(r.width, 5.625f);
    EXPECT_FLOAT_EQ(r.xMin(), -2.8125f);
    EXPECT_FLOAT_EQ(r.yMin(), -5.0f);
    auto* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject()->tag, "MainCamera");
    // A size of 2 gives a height of 4 and a width of 2.25. Around (1, 3) the left edge is 1 -
    // 1.125 = -0.125 and the bottom edge is 3 - 2 = 1.
    cam->orthographicSize = 2;
    cam->gameObject()->transform.localPosition = {1, 3, -10};
    const engine::Rect moved = CameraTools::GetCameraSize();
    EXPECT_FLOAT_EQ(moved.xMin(), 1 - 2.25f / 2);
    EXPECT_FLOAT_EQ(moved.yMin(), 1.0f);
    EXPECT_FLOAT_EQ(moved.width, 2.25f);
    EXPECT_FLOAT_EQ(moved.height, 4.0f);
}

}  // namespace
