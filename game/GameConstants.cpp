/*
 * Keeps the shared static game state in step with the preference store, resets it and dumps it.
 * The switch setters go through Store, which changes the field and its key together, while
 * RestoreSwitches goes the other way and only reads. ResetAll ends with that same read, so the
 * store has to be open before either of them is called.
 */
#include "game/GameConstants.h"

#include "engine/Prefs.h"

namespace {

void Store(bool& field, const char* key, bool value) {
    field = value;
    engine::Prefs::SetInt(key, value ? 1 : 0);
}

}  // namespace

void GameConstants::SetNotification(bool value) { Store(_notification, PrefKeys::notification, value); }
void GameConstants::SetVibration(bool value) { Store(_vibration, PrefKeys::vibration, value); }
void GameConstants::SetNoVehicles(bool value) { Store(_novehicles, PrefKeys::novehicles, value); }
void GameConstants::SetOneWay(bool value) { Store(_oneway, PrefKeys::oneway, value); }
void GameConstants::SetGocrazy(bool value) { Store(_gocrazy, PrefKeys::gocrazy, value); }

void GameConstants::RestoreSwitches() {
    // Read straight into the fields: restoring must not write the keys back.
    _notification = engine::Prefs::GetInt(PrefKeys::notification, 1) != 0;
    _vibration = engine::Prefs::GetInt(PrefKeys::vibration, 1) != 0;
    _novehicles = engine::Prefs::GetInt(PrefKeys::novehicles, 0) != 0;
    _oneway = engine::Prefs::GetInt(PrefKeys::oneway, 0) != 0;
    _gocrazy = engine::Prefs::GetInt(PrefKeys::gocrazy, 0) != 0;
}

void GameConstants::ResetAll() {
    GameScore = 0;
    TempGameScore = 0;
    playOn = false;
    playOnAd = false;
    tempScore = false;
    CurrentBg = 0;
    playonCounter = 0;
    totalBallTransfer = 20;
    NextScene.clear();
    pause = false;
    ADS_COUNTER = 0;
    // The switches are read again rather than set to defaults: with vibration turned off (key 0),
    // it is still off after a reset.
    RestoreSwitches();
}

nlohmann::json GameConstants::ToJson() {
    // The default json object sorts its keys, so the dump comes out in key order, not in the order
    // listed here.
    return {
        {"GameScore", GameScore},
        {"TempGameScore", TempGameScore},
        {"playOn", playOn},
        {"playOnAd", playOnAd},
        {"tempScore", tempScore},
        {"CurrentBg", CurrentBg},
        {"playonCounter", playonCounter},
        {"totalBallTransfer", totalBallTransfer},
        {"NextScene", NextScene},
        {"pause", pause},
        {"Notification", _notification},
        {"Vibration", _vibration},
        {"ADS_COUNTER", ADS_COUNTER},
        {"NoVehicles", _novehicles},
        {"OneWay", _oneway},
        {"Gocrazy", _gocrazy},
    };
}
