#include "tools/soak/Soak.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "ball/FootballHandler.h"
#include "engine/Diagnostics.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "screens/GameoverPanel.h"

namespace soak {

namespace {

// Far above any bag the game can fill in a session, far below a wrap.
constexpr int kBagCeiling = 1'000'000;
// A game over must come within this many frames of the game's time limit
// (menus, lesson and adverts included), or the session is stuck.
constexpr double kFramesPerSecond = 60;

std::string Fmt(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

}  // namespace

bool Invariants::Check(std::vector<std::string>& failures, const std::string& where) {
    const std::size_t before = failures.size();
    auto fail = [&](const std::string& what) { failures.push_back(where + ": " + what); };

    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (scene != sceneObject_) {
        // A new scene (a new game is a new "Game"): the old one's score and balls are gone.
        sceneObject_ = scene;
        scene_ = scene ? scene->name : "";
        lastScore_ = -1;
        balls_.clear();
    }

    // Nothing outlives its scene: every object alive is held by a loaded
    // scene, and every routine belongs to one of their live objects.
    const std::size_t live = engine::Diagnostics::LiveObjects();
    const std::size_t held = engine::Diagnostics::ObjectsInScenes();
    if (live != held) fail(Fmt("%zu objects alive, %zu held by the scenes (in %s)", live, held, scene_.c_str()));
    if (std::size_t orphans = engine::Diagnostics::RoutinesWithoutOwner())
        fail(Fmt("%zu routines whose object is gone (in %s)", orphans, scene_.c_str()));

    if (GameManagerGM* gm = GameManagerGM::Instance.get()) {
        if (gm->HandBalls < 0) fail(Fmt("hand below 0: %d", gm->HandBalls));
        if (gm->StockBalls < 0 || gm->StockBalls > kBagCeiling) fail(Fmt("bag out of range: %d", gm->StockBalls));
        if (gm->gameData.TotalBallInStock < 0 || gm->gameData.TotalBallInStock > kBagCeiling)
            fail(Fmt("saved bag out of range: %d", gm->gameData.TotalBallInStock));
        const int score = GameConstants::GameScore;
        if (score < 0 || score < lastScore_) fail(Fmt("score fell from %d to %d", lastScore_, score));
        lastScore_ = score;

        // Every ball in play goes within its life.
        const double now = engine::Time::time;
        std::vector<BallSeen> still;
        for (const auto& obj : scene->objects()) {
            if (!obj->activeInHierarchy() || !obj->GetComponent<Tolvar::Brisko::FootballHandler>()) continue;
            const std::uint64_t id = obj->InstanceId();
            auto it = std::find_if(balls_.begin(), balls_.end(), [id](const BallSeen& b) { return b.id == id; });
            const double since = it == balls_.end() ? now : it->since;
            if (now - since > ballLife_ + 2.5 / kFramesPerSecond)
                fail(Fmt("ball %s in play for %.3f s", obj->name.c_str(), now - since));
            still.push_back({id, since});
        }
        balls_ = std::move(still);
    }
    if (GameoverPanel* panel = GameoverPanel::Instance.get()) {
        const int bag = panel->gameData.TotalBallInStock;
        if (bag < 0 || bag > kBagCeiling) fail(Fmt("bag on the game-over screen out of range: %d", bag));
    }
    return failures.size() == before;
}

SessionResult RunSession(const SessionDef& def) {
    SessionResult result;
    result.seed = def.seed;
    static constexpr bot::Skill kTurns[] = {bot::Skill::Novice, bot::Skill::Good, bot::Skill::Perfect};
    result.skill = def.skill.value_or(kTurns[def.seed % 3]);
    {
        bot::HeadlessGameDef hd;
        hd.seed = def.seed;
        hd.bagBalls = def.bagBalls;
        hd.gocrazy = false;
        hd.houseAdverts = true;
        hd.firstScene = def.firstScene;
        bot::HeadlessGame game(hd);
        if (!game.Started()) {
            result.failures.push_back(Fmt("seed %llu: the run did not start", (unsigned long long)def.seed));
            return result;
        }
        bot::Bot::Options options;
        options.skill = result.skill;
        options.seed = def.seed;
        bot::Bot player(options);
        Invariants checks;

        std::string scene = engine::SceneManager::ActiveSceneName();
        result.scenes.push_back(scene);
        double gameStart = 0;
        long framesSinceGameOver = 0;
        const long stuckAfter = long((def.maxGameSeconds + 120) * kFramesPerSecond);
        while (true) {
            player.Tick();
            game.Frame();
            ++framesSinceGameOver;
            const std::string now = engine::SceneManager::ActiveSceneName();
            if (now != scene) {
                if (std::find(result.scenes.begin(), result.scenes.end(), now) == result.scenes.end())
                    result.scenes.push_back(now);
                if (now == "Game") gameStart = game.Time();
                if (now == "Gameover") {
                    ++result.games;
                    framesSinceGameOver = 0;
                }
                scene = now;
            }
            const std::string where = Fmt("seed %llu, game %d, t %.2f s", (unsigned long long)def.seed,
                                          result.games + 1, game.Time());
            if (!checks.Check(result.failures, where)) break;
            // Done once the last game over has been answered and the next screen is up.
            if (result.games >= def.games && scene != "Gameover") break;
            if (scene == "Game" && game.Time() - gameStart > def.maxGameSeconds) break;
            if (framesSinceGameOver > stuckAfter) {
                result.failures.push_back(where + ": no game over for " +
                                          Fmt("%.0f s, stuck in %s", double(framesSinceGameOver) / kFramesPerSecond,
                                              scene.c_str()));
                break;
            }
        }
        result.gameSeconds = game.Time();
        result.stats = player.Stats();
    }
    // The run is over: nothing of it may be left.
    if (std::size_t live = engine::Diagnostics::LiveObjects())
        result.failures.push_back(Fmt("seed %llu: %zu objects alive after the run", (unsigned long long)def.seed, live));
    if (std::size_t routines = engine::Diagnostics::Routines())
        result.failures.push_back(
            Fmt("seed %llu: %zu routines left after the run", (unsigned long long)def.seed, routines));
    return result;
}

}  // namespace soak
