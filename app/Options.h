#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/DateTime.h"
#include "engine/Platform.h"

/// The command line of the game. Defaults are what a player's run uses.
struct Options {
    bool headless = false;  ///< no window, no audio device
    bool help = false;
    std::string dataDir;    ///< empty: the user's XDG data folder
    std::string deviceId;   ///< empty: the machine id
    std::optional<std::uint64_t> seed;
    std::optional<float> fixedDt;  ///< seconds per frame; headless runs default to 1/60
    std::optional<engine::DateTime> now;
    engine::DesktopDeviceDef::Network network = engine::DesktopDeviceDef::Network::Auto;
    std::string scene;      ///< empty: the first registered scene
    std::string script;     ///< empty: none
    std::optional<double> exitAfter;  ///< real seconds
    /// Which advertising service the run uses: house adverts, none at all
    /// (no AdsManager), or house adverts whose every load fails.
    enum class Ads { House, None, Fail } ads = Ads::House;
    std::string settingsFile;  ///< empty: only the shipped and data-folder settings
    int windowWidth = 540;
    int windowHeight = 960;

    /// Frame time of a headless run, or of a windowed run given --fixed-dt.
    float FrameTime() const { return fixedDt.value_or(1.0f / 60.0f); }
};

/// Result of parsing: the options, or the message of the first error.
struct ParsedOptions {
    Options options;
    std::string error;  ///< empty: parsed
};

/// Parses argv[1..]; argv[0] is the program name.
ParsedOptions ParseOptions(int argc, const char* const* argv);

/// The --help text.
std::string UsageText();
