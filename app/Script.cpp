/*
 * Parses a script into a list of commands, then plays them in order against the running game.
 * Parsing is all or nothing: the first bad line gives an error with file and line number and an
 * empty list. Playing feeds pointer, key and clock changes to the engine and runs frames through
 * the host, so a command that needs time to pass calls Frame until enough has gone by. A stop of
 * the host ends the playing without an error, while a failed command ends it with a status and a
 * message.
 */
#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/StateDump.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"

// --- Parsing ---

namespace {

// A "#" cuts the line wherever it stands, even inside a word: "tap 10 20#left" gives "tap", "10"
// and "20". Without one, find returns npos and substr keeps the whole line.
std::vector<std::string> Tokens(const std::string& line) {
    std::string body = line.substr(0, line.find('#'));
    std::istringstream in(body);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// As in the option parser, the whole text must be a finite number, so "2s" and "inf" are refused.
bool Number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Some hundred thousand lines: more than any script is written or generated with.
constexpr std::size_t kMaxScriptBytes = 4 << 20;

// Nine digits at most, so the largest count, 999999999, fits an int and atoi cannot overflow.
// Signs are refused too.
bool Count(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::atoi(text.c_str());
    return true;
}

}  // namespace

// Adds up number and unit pairs after a leading sign. "+1d2h30m" gives 86400 + 7200 + 1800 = 95400
// seconds, and "-90s" gives -90. The sign holds for the whole sum.
std::optional<std::int64_t> ParseClockOffset(const std::string& text) {
    // The shortest valid form has three characters: sign, digit and unit.
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const std::int64_t sign = text[0] == '-' ? -1 : 1;
    const std::string units = "dhms";
    const std::int64_t scale[] = {86400, 3600, 60, 1};
    std::int64_t total = 0;
    std::size_t nextUnit = 0;
    std::size_t i = 1;
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        // Refuses a unit without digits, a last number without a unit, and more than nine digits.
        // With that limit, and each unit used at most once, the total stays far inside 64 bits.
        if (i == start || i == text.size() || i - start > 9) return std::nullopt;
        auto u = units.find(text[i]);
        // Units must run from days down to seconds without repeats: after "h" nextUnit is 2, so a
        // further "d" (0) or "h" (1) is refused.
        if (u == std::string::npos || u < nextUnit) return std::nullopt;
        total += std::atoll(text.substr(start, i - start).c_str()) * scale[u];
        nextUnit = u + 1;
        ++i;
    }
    return sign * total;
}

ParsedScript ParseScript(const std::string& text, const std::string& fileName) {
    ParsedScript result;
    result.script.fileName = fileName;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // in an editor.
        ++lineNo;
        auto t = Tokens(line);
        if (t.empty()) continue;
        auto fail = [&](const std::string& message) {
            result.error = fileName + ":" + std::to_string(lineNo) + ": " + message;
            // Drops the commands already read, so that a faulty script is never played halfway.
            result.script.commands.clear();
            return result;
        };
        const std::string& name = t[0];
        const std::size_t args = t.size() - 1;
        ScriptCommand c;
        c.line = lineNo;
        // Reads `n` coordinates starting at token `first` into a (and b).
        auto points = [&](std::size_t first, int n) {
            // Room for two points, so n must be 1 or 2. The callers test the argument count first
            // in the same condition, which keeps the token index in range.
            double v[4];
            for (int k = 0; k < n * 2; ++k)
                if (!Number(t[first + k], v[k])) return false;
            c.a = {float(v[0]), float(v[1])};
            if (n == 2) c.b = {float(v[2]), float(v[3])};
            return true;
        };
        auto usage = [&](const std::string& form) { return fail("usage: " + form); };

        if (name == "wait") {
            if (args != 1 || !Number(t[1], c.seconds) || c.seconds < 0) return usage("wait SECONDS");
            c.kind = ScriptCommand::Kind::Wait;
        } else if (name == "frames") {
            if (args != 1 || !Count(t[1], c.count)) return usage("frames N");
            c.kind = ScriptCommand::Kind::Frames;
        } else if (name == "press" || name == "move" || name == "tap") {
            if (args != 2 || !points(1, 1)) return usage(name + " X Y");
            c.kind = name == "press" ? ScriptCommand::Kind::Press
                     : name == "move" ? ScriptCommand::Kind::Move
                                      : ScriptCommand::Kind::Tap;
        } else if (name == "release") {
            // Both forms are valid; the points are read only when two arguments are there.
            if (args != 0 && (args != 2 || !points(1, 1))) return usage("release [X Y]");
            c.kind = ScriptCommand::Kind::Release;
            c.hasPosition = args == 2;
        } else if (name == "swipe") {
            // Zero is refused because the playing divides by this duration.
            if (args != 5 || !points(1, 2) || !Number(t[5], c.seconds) || c.seconds <= 0)
                return usage("swipe X1 Y1 X2 Y2 SECONDS (SECONDS > 0)");
            c.kind = ScriptCommand::Kind::Swipe;
        } else if (name == "key") {
            if (args != 2 || t[1] != "back" || !Number(t[2], c.seconds) || c.seconds < 0)
                return usage("key back SECONDS");
            c.kind = ScriptCommand::Kind::KeyBack;
        } else if (name == "clock") {
            if (args != 1) return usage("clock +1d2h30m | clock YYYY-MM-DDTHH:MM:SS");
            // The offset is tried first. It needs a leading sign, so a date that starts with its
            // year fails there at once and goes on to ParseIso.
            if (auto off = ParseClockOffset(t[1])) {
                c.kind = ScriptCommand::Kind::ClockAdvance;
                c.clockSeconds = *off;
            } else if (auto at = engine::DateTime::ParseIso(t[1])) {
                c.kind = ScriptCommand::Kind::ClockSet;
                c.clockTime = *at;
            } else {
                return fail("clock: want +1d2h30m or YYYY-MM-DDTHH:MM:SS, got '" + t[1] + "'");
            }
            c.text = t[1];
        } else if (name == "dump-state" || name == "screenshot" || name == "dump-ui") {
            if (args != 1) return usage(name + " PATH");
            c.kind = name == "dump-state"   ? ScriptCommand::Kind::DumpState
                     : name == "screenshot" ? ScriptCommand::Kind::Screenshot
                                            : ScriptCommand::Kind::DumpUi;
            c.text = t[1];
        } else if (name == "expect-scene" || name == "click") {
            if (args != 1) return usage(name + " NAME");
            c.kind = name == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::ExpectScene;
            c.text = t[1];
        } else if (name == "type") {
            // The text is the rest of the line, spaces inside it kept.
            std::string body = line.substr(0, line.find('#'));
            // Only blanks can stand before the command word, since it was the first token, so the
            // first "type" found is the command itself.
            std::size_t from = body.find("type") + 4;
            std::size_t first = body.find_first_not_of(" \t", from);
            // The carriage return is trimmed here but not in the search for the start. For a bare
            // "type" with a Windows line ending, first is then the return's position and last the
            // final "e", so last < first reports the missing text.
            std::size_t last = body.find_last_not_of(" \t\r");
            if (first == std::string::npos || last < first) return usage("type TEXT");
            c.kind = ScriptCommand::Kind::Type;
            c.text = body.substr(first, last - first + 1);
        } else if (name == "bot") {
            // The level is checked here, so the host gets one of three known names or "off".
            const bool on = args == 2 && t[1] == "on" &&
                            (t[2] == "perfect" || t[2] == "good" || t[2] == "novice");
            if (!on && !(args == 1 && t[1] == "off")) return usage("bot on perfect|good|novice | bot off");
            c.kind = ScriptCommand::Kind::Bot;
            c.text = on ? t[2] : "off";
        } else if (name == "quit") {
            if (args != 0) return usage("quit");
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + name + "'");
        }
        result.script.commands.push_back(std::move(c));
    }
    return result;
}

ParsedScript LoadScript(const std::string& path) {
    engine::Platform::ReadDef def;
    // The limit is 4194304 bytes.
    def.maxBytes = kMaxScriptBytes;
    engine::Platform::FileRead file = engine::Platform::ReadRegularFile(path, def);
    if (file.status != engine::Platform::FileRead::Status::Ok) {
        ParsedScript r;
        r.error = file.status == engine::Platform::FileRead::Status::Missing
                      ? path + ": cannot read the script (no such file)"
                      : path + ": " + file.error;
        return r;
    }
    return ParseScript(file.bytes, path);
}

// --- Running ---

namespace {

// The flush comes before the stream is tested, since a write error, such as a full disk, may show
// only when the buffer is written out.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return bool(out);
}

// Plays one script. It keeps references only, so the script and the host must outlive it.
class Runner {
public:
    Runner(const Script& s, const ScriptHost& h) : script(s), host(h) {}

    ScriptOutcome Run() {
        for (const auto& c : script.commands) {
            // Asked before each command, because the frame loops simply return on a stop and
            // Execute still reports success for them.
            if (host.stopped()) break;
            if (!Execute(c)) return outcome;
            if (quit) break;
        }
        // An ended, stopped or quit script gives a default outcome; only a failed command returns
        // the filled one.
        return {};
    }

private:
    const Script& script;
    const ScriptHost& host;
    ScriptOutcome outcome;
    bool quit = false;

    // The false it returns lets Execute fail in a single return statement.
    bool Fail(const ScriptCommand& c, int status, const std::string& message) {
        outcome.status = status;
        outcome.message = script.fileName + ":" + std::to_string(c.line) + ": " + message;
        return false;
    }

    /// One frame, unless the run is stopping; false once stopped.
    bool Frame() {
        if (host.stopped()) return false;
        const double before = engine::Time::realtimeSinceStartup;
        host.runFrame();
        // Kept so that Swipe and the back key can count the frame they have just run as part of
        // their own duration.
        lastFrameTime = engine::Time::realtimeSinceStartup - before;
        return !host.stopped();
    }
    double lastFrameTime = 0;  // real seconds of the last frame run

    /// Frames until `seconds` of real time have passed (none for 0). Real
    /// time also runs while an advert pauses the game, so a wait goes on
    /// counting the advert down.
    void RunSeconds(double seconds) {
        // Whole frames are run, so a wait may end late: with frames of 0.1 seconds, 0.25 seconds
        // take three frames. A negative duration runs none.
        const double end = engine::Time::realtimeSinceStartup + seconds;
        // A little slack so that 60 frames of a float 1/60 make one second.
        while (engine::Time::realtimeSinceStartup < end - 1e-6)
            if (!Frame()) return;
    }

    // Press and release fall in separate frames, so the game runs one frame with the pointer down.
    void Tap(engine::Vec2 p) {
        engine::Input::PointerPress(p);
        if (!Frame()) return;
        engine::Input::PointerRelease(p);
        Frame();
    }

    // Moves the pointer by elapsed time, not by a fixed number of steps. For 0.5 seconds with
    // frames of 0.1, the press frame uses up the first fifth, the moves go to about 0.2, 0.4, 0.6
    // and 0.8 of the way, and the release follows at the end point.
    void Swipe(engine::Vec2 from, engine::Vec2 to, double seconds) {
        engine::Input::PointerPress(from);
        if (!Frame()) return;
        // The swipe began when the press frame began.
        const double start = engine::Time::realtimeSinceStartup - lastFrameTime;
        for (;;) {
            double f = (engine::Time::realtimeSinceStartup - start) / seconds;
            if (f >= 1) break;
            engine::Input::PointerMove(from + (to - from) * float(f));
            if (!Frame()) return;
        }
        // Releases at the exact end point, however far the last move came.
        engine::Input::PointerRelease(to);
        Frame();
    }

    // Returns false only through Fail. The pointer commands press, move and release, and the clock
    // commands, run no frame themselves, so their effect on the game waits for a later command
    // that does.
    bool Execute(const ScriptCommand& c) {
        using K = ScriptCommand::Kind;
        switch (c.kind) {
        case K::Wait: RunSeconds(c.seconds); break;
        case K::Frames:
            for (int i = 0; i < c.count; ++i)
                if (!Frame()) break;
            break;
        case K::Press: engine::Input::PointerPress(c.a); break;
        case K::Move: engine::Input::PointerMove(c.a); break;
        case K::Release:
            // Without coordinates the pointer is lifted where it last was.
            engine::Input::PointerRelease(c.hasPosition ? c.a : engine::Input::PointerPosition());
            break;
        case K::Tap: Tap(c.a); break;
        case K::Swipe: Swipe(c.a, c.b, c.seconds); break;
        case K::KeyBack:
            engine::Input::BackKey(true);
            if (Frame()) {
                // The first frame counts towards the hold. If it took longer than asked, the
                // remainder is negative and no more frames run, so "key back 0" holds the key for
                // one frame.
                RunSeconds(c.seconds - lastFrameTime);
                engine::Input::BackKey(false);
                Frame();
            }
            break;
        case K::ClockAdvance: {
            // Beyond these years a date can be neither written nor read back.
            const engine::DateTime now = engine::WallClock::Now();
            // Compares the offset with the room left to each limit before the clock is touched, so
            // a refused command leaves the time as it was.
            if (c.clockSeconds > engine::DateTime::MaxValue().seconds - now.seconds ||
                c.clockSeconds < engine::DateTime::MinValue().seconds - now.seconds)
                return Fail(c, 2, "clock: " + c.text + " from " + now.ToIso() +
                                      " leaves the years 1 to 9999 the clock can show");
            engine::WallClock::Advance(c.clockSeconds);
            break;
        }
        case K::ClockSet: engine::WallClock::Set(c.clockTime); break;
        case K::DumpState:
            if (!WriteText(c.text, StateDump().dump(2) + "\n")) return Fail(c, 2, "cannot write '" + c.text + "'");
            break;
        case K::DumpUi:
            if (!WriteText(c.text, host.dumpUi().dump(2) + "\n")) return Fail(c, 2, "cannot write '" + c.text + "'");
            break;
        case K::Screenshot:
            if (!host.screenshot(c.text)) return Fail(c, 2, "cannot write the screenshot '" + c.text + "'");
            break;
        case K::ExpectScene: {
            const std::string active = engine::SceneManager::ActiveSceneName();
            // Status 3 marks an expectation that did not hold, as for a missing button; a file
            // that cannot be written or a clock out of range gives 2.
            if (active != c.text)
                return Fail(c, 3, "expected scene '" + c.text + "', but '" + active + "' is active");
            break;
        }
        case K::Click: {
            auto target = host.findButton(c.text);
            // The search happens when the command is played, so a button that appears later needs
            // a wait before the click.
            if (!target) return Fail(c, 3, "no visible, interactable button named '" + c.text + "'");
            // A tap that something else would take is not this button's click.
            if (!target->coveredBy.empty())
                return Fail(c, 3, "button '" + c.text + "' is covered by '" + target->coveredBy + "'");
            Tap(target->centre);
            break;
        }
        case K::Type:
            // The callback is tested before it is called, so a host may leave it empty; the script
            // then gets the same message as with no focused field.
            if (!host.typeText || !host.typeText(c.text))
                return Fail(c, 3, "type: no text field has the focus (click one first)");
            // One frame lets the game take in the text before the next command.
            Frame();
            break;
        case K::Bot:
            if (!host.setBot || !host.setBot(c.text)) return Fail(c, 2, "bot: there is no bot in this program");
            break;
        // Only sets the flag; the loop in Run sees it after this command and ends with success.
        case K::Quit: quit = true; break;
        }
        return true;
    }
};

}  // namespace

ScriptOutcome RunScript(const Script& script, const ScriptHost& host) {
    return Runner(script, host).Run();
}
