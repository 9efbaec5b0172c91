#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Math.h"

/// One line of a script, already checked.
struct ScriptCommand {
    enum class Kind {
        Wait,         ///< seconds
        Frames,       ///< count
        Press,        ///< a
        Move,         ///< a
        Release,      ///< a when hasPosition
        Tap,          ///< a
        Swipe,        ///< a to b over seconds
        KeyBack,      ///< seconds
        ClockAdvance, ///< clockSeconds; text = the offset as written
        ClockSet,     ///< clockTime; text = as written
        DumpState,    ///< text = path
        ExpectScene,  ///< text = scene name
        Click,        ///< text = object name
        Screenshot,   ///< text = path
        DumpUi,       ///< text = path
        Type,         ///< text = what is typed into the focused field
        Bot,          ///< text = the skill, or "off"
        Quit,
    };
    Kind kind = Kind::Quit;
    int line = 0;
    engine::Vec2 a, b;
    bool hasPosition = false;
    double seconds = 0;
    int count = 0;
    std::int64_t clockSeconds = 0;
    engine::DateTime clockTime;
    std::string text;
};

struct Script {
    std::string fileName;  ///< as given, for messages
    std::vector<ScriptCommand> commands;
};

/// A parsed script, or the first error as "file:line: message".
struct ParsedScript {
    Script script;
    std::string error;
};

/// Parses and checks a whole script: one command a line, '#' starts a comment.
ParsedScript ParseScript(const std::string& text, const std::string& fileName);
/// Reads and parses a script file (an unreadable file is an error).
ParsedScript LoadScript(const std::string& path);

/// "+1d2h30m" (or "-2h", "+90s") as seconds; units d, h, m, s, each at most once, in that order.
std::optional<std::int64_t> ParseClockOffset(const std::string& text);

/// Where a click on a button would land.
struct ClickTarget {
    engine::Vec2 centre;    ///< canvas units
    std::string coveredBy;  ///< what takes a press there instead of the button; empty when the button gets it
};

/// What the runner needs from the main loop and the modules above the core.
struct ScriptHost {
    std::function<void()> runFrame;          ///< one frame of the main loop
    std::function<bool()> stopped;           ///< quit requested (window closed, --exit-after)
    /// The visible, interactable button with that object name, if any.
    std::function<std::optional<ClickTarget>(const std::string&)> findButton;
    std::function<bool(const std::string&)> screenshot;  ///< PNG of the current frame
    std::function<nlohmann::json()> dumpUi;
    /// Types text into the focused text field; false when none has the focus.
    std::function<bool(const std::string&)> typeText;
    /// Hands play to the bot at a skill ("perfect", "good", "novice"), or
    /// takes it back ("off"); false when there is no bot in this program.
    std::function<bool(const std::string&)> setBot;
};

/// How a script ended: exit status 0 (done, quit or stopped), 2 (a command
/// could not be carried out, e.g. a file not written) or 3 (a failed
/// expectation), with a "file:line: ..." message for 2 and 3.
struct ScriptOutcome {
    int status = 0;
    std::string message;
};

/// Plays the script against the engine (feeding input in canvas units and
/// running frames through the host).
ScriptOutcome RunScript(const Script& script, const ScriptHost& host);
