// save-writer DATA_DIR: the game's saves, written as fast as they go, for the
// kill test (tests/kill/test_kill_saves.cpp), which SIGKILLs it at random
// moments. It starts the way the game does (the common boot on DATA_DIR),
// reads the preference store and the two record files through the game's
// own readers and prints
//     start P G R          the values found (0 for a missing file; -1 for
//                          a value that does not read back whole)
// then saves value after value, each through the same paths as the game (the
// store's set, the records' save, on the writer thread), in the order
// preference store, GameData, Reward, and prints "saved V" once all three are
// on disk. With --read it only prints the start line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Boot.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "game/FileManager.h"
#include "game/GameData.h"
#include "game/RewardDataContainer.h"

namespace {

constexpr const char* kTextKey = "killText";

/// The store's text for a value: the value, then a padding whose length
/// depends on it, so that files of many sizes are written and a mix of two
/// shows.
std::string TextFor(int v) { return std::to_string(v) + ":" + std::string(std::size_t(v % 997), 'x'); }

int StoreValue() {
    if (!engine::Prefs::HasKey(kTextKey)) return 0;
    const std::string text = engine::Prefs::GetString(kTextKey);
    const int v = std::atoi(text.c_str());
    return text == TextFor(v) ? v : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: save-writer DATA_DIR [--read]\n");
        return 2;
    }
    BootDef def;
    def.dataDir = argv[1];
    def.scenes = false;
    std::string error;
    if (!Boot::Start(def, &error)) {
        std::fprintf(stderr, "save-writer: %s\n", error.c_str());
        return 1;
    }
    const int p = StoreValue();
    // A missing record (or one set aside as unreadable) reads as 0.
    const auto bag = FileManager::Load<GameData>(FileManager::RecordPath("GameData"));
    const auto reward = FileManager::Load<RewardDataContainer>(FileManager::RecordPath("Reward"));
    const int g = bag ? bag->TotalBallInStock : 0;
    const int r = reward ? reward->RewardCounter : 0;
    std::printf("start %d %d %d\n", p, g, r);
    std::fflush(stdout);
    if (argc > 2 && std::strcmp(argv[2], "--read") == 0) {
        Boot::Stop();
        Boot::Shutdown();
        return 0;
    }
    for (int v = std::max({p, g, r, 0}) + 1;; ++v) {
        engine::Prefs::SetString(kTextKey, TextFor(v));
        GameData bag;
        bag.TotalBallInStock = v;
        FileManager::Save(bag, FileManager::RecordPath("GameData"));
        RewardDataContainer reward;
        reward.RewardCounter = v;
        FileManager::Save(reward, FileManager::RecordPath("Reward"));
        engine::Platform::WaitForPendingWrites();
        std::printf("saved %d\n", v);
        std::fflush(stdout);
    }
}
