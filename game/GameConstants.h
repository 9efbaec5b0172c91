#pragma once
#include <string>

#include <nlohmann/json.hpp>

/// Every key the game keeps in the preference store.
namespace PrefKeys {
inline constexpr const char* signin = "signin";
inline constexpr const char* displayname = "displayname";
inline constexpr const char* highscore = "highscore";
inline constexpr const char* ballsscore = "ballsscore";
inline constexpr const char* adover = "adover";
inline constexpr const char* tuto = "tuto";
inline constexpr const char* tutorial = "tutorial";
inline constexpr const char* sound = "sound";
inline constexpr const char* music = "music";
inline constexpr const char* notification = "notification";
inline constexpr const char* vibration = "vibration";
inline constexpr const char* novehicles = "novehicles";
inline constexpr const char* oneway = "oneway";
inline constexpr const char* gocrazy = "gocrazy";
inline constexpr const char* high25000 = "high25000";
inline constexpr const char* high50000 = "high50000";
inline constexpr const char* high75000 = "high75000";
inline constexpr const char* high100000 = "high100000";
inline constexpr const char* off = "off";
}  // namespace PrefKeys

/// Process-wide game state that carries from scene to scene. Nothing here is
/// saved except the five switches, whose setters write their preference key.
class GameConstants {
public:
    static inline int GameScore = 0;
    static inline int TempGameScore = 0;
    static inline bool playOn = false;
    static inline bool playOnAd = false;
    static inline bool tempScore = false;
    static inline int CurrentBg = 0;
    static inline int playonCounter = 0;
    static inline int totalBallTransfer = 20;
    static inline std::string NextScene;  ///< empty: none
    static inline bool pause = false;
    static inline int ADS_COUNTER = 0;

    static bool Notification() { return _notification; }
    static bool Vibration() { return _vibration; }
    static bool NoVehicles() { return _novehicles; }
    static bool OneWay() { return _oneway; }
    static bool Gocrazy() { return _gocrazy; }
    /// Each setter writes its key (1/0) on every call, even when unchanged.
    static void SetNotification(bool value);
    static void SetVibration(bool value);
    static void SetNoVehicles(bool value);
    static void SetOneWay(bool value);
    static void SetGocrazy(bool value);

    /// Reads the five switches back from the preference store (defaults:
    /// notifications and vibration on, game flags off). Call after the store
    /// is opened.
    static void RestoreSwitches();

    /// Everything back to its start value, as in a process just started (the
    /// switches read again from the store): for a new run in the same process.
    static void ResetAll();

    /// Every member, for state dumps.
    static nlohmann::json ToJson();

private:
    static inline bool _notification = true;
    static inline bool _vibration = true;
    static inline bool _novehicles = false;
    static inline bool _oneway = false;
    static inline bool _gocrazy = false;
};
