/*
 * Turns the argument list into an Options value, or into the message of the first mistake.
 * ParseOptions walks the arguments once, takes the next one as the value where an option needs it,
 * and checks that value before going on. The small parsers above it accept a text only when all of
 * it is used up, so trailing characters are errors. A repeated option overwrites the earlier one.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// The end pointer must reach the end of the text: for "1.5s" strtod stops at the "s" and the
// result is false. The finite check turns away "inf", "nan" and numbers too large for a double,
// such as "1e999", which strtod itself accepts.
bool ParseFloat(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// For an unsigned type from_chars takes neither a sign nor leading spaces, so "-1" and "+1" fail
// instead of wrapping round. A number above 18446744073709551615 fails through the error code.
bool ParseU64(const std::string& text, std::uint64_t& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// The largest side of real screens; a window beyond would only cost memory.
constexpr int kMaxWindowSide = 8192;
// Shorter frames make no sense and, as a float, can round to nothing, so
// that a wait never ends.
constexpr double kMinFrameTime = 0.001;
// The slowest fixed rate is thus one frame per second.
constexpr double kMaxFrameTime = 1.0;

// Splits at the first "x": "540x960" gives "540" and "960". In "540x960x2" the second part is
// "960x2", whose parse stops early, so the size is refused. The outputs may already have been
// written when the result is false.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::string_view a(text.data(), x), b(text.data() + x + 1, text.size() - x - 1);
    auto r1 = std::from_chars(a.data(), a.data() + a.size(), w);
    auto r2 = std::from_chars(b.data(), b.data() + b.size(), h);
    return r1.ec == std::errc() && r1.ptr == a.data() + a.size() && r2.ec == std::errc() &&
           r2.ptr == b.data() + b.size() && !a.empty() && !b.empty() && w > 0 && h > 0 && w <= kMaxWindowSide &&
           h <= kMaxWindowSide;
}

}  // namespace

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions result;
    Options& o = result.options;
    // Returns a copy of the result with the message set. The options read so far stay in it, so a
    // caller must test the error before using them.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option but the two switches takes one value.
        auto value = [&](std::string& out) {
            // The next argument is taken whatever it looks like: "--scene --headless" makes
            // "--headless" the scene name and leaves the switch off.
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this switch, so a bad option further along still ends in an
            // error.
            o.help = true;
        } else if (arg == "--data-dir" || arg == "--device-id" || arg == "--seed" || arg == "--fixed-dt" ||
                   arg == "--now" || arg == "--network" || arg == "--scene" || arg == "--script" ||
                   arg == "--exit-after" || arg == "--window" || arg == "--ads" || arg == "--settings") {
            if (!value(v)) return fail("option " + arg + " needs a value");
            if (arg == "--data-dir") {
                if (v.empty()) return fail("--data-dir: empty folder name");
                o.dataDir = v;
            } else if (arg == "--device-id") {
                if (v.empty()) return fail("--device-id: empty identifier");
                o.deviceId = v;
            } else if (arg == "--seed") {
                std::uint64_t seed = 0;
                if (!ParseU64(v, seed)) return fail("--seed: not a whole number: '" + v + "'");
                o.seed = seed;
            } else if (arg == "--fixed-dt") {
                double dt = 0;
                // The range is checked on the double, before the narrowing to float. The parse
                // must come first in the condition, since dt means nothing when it fails.
                if (!ParseFloat(v, dt) || dt < kMinFrameTime || dt > kMaxFrameTime)
                    return fail("--fixed-dt: want seconds from 0.001 to 1, got '" + v + "'");
                o.fixedDt = float(dt);
            } else if (arg == "--now") {
                auto t = engine::DateTime::ParseIso(v);
                if (!t) return fail("--now: want YYYY-MM-DDTHH:MM:SS, got '" + v + "'");
                o.now = *t;
            } else if (arg == "--network") {
                if (v == "online") o.network = engine::DesktopDeviceDef::Network::Online;
                else if (v == "offline") o.network = engine::DesktopDeviceDef::Network::Offline;
                else return fail("--network: want online or offline, got '" + v + "'");
            } else if (arg == "--scene") {
                if (v.empty()) return fail("--scene: empty scene name");
                o.scene = v;
            } else if (arg == "--script") {
                if (v.empty()) return fail("--script: empty file name");
                o.script = v;
            } else if (arg == "--exit-after") {
                double s = 0;
                // Zero is allowed here, unlike for the frame time.
                if (!ParseFloat(v, s) || s < 0) return fail("--exit-after: want seconds >= 0, got '" + v + "'");
                o.exitAfter = s;
            } else if (arg == "--ads") {
                if (v == "house") o.ads = Options::Ads::House;
                else if (v == "none") o.ads = Options::Ads::None;
                else if (v == "fail") o.ads = Options::Ads::Fail;
                else return fail("--ads: want house, none or fail, got '" + v + "'");
            } else if (arg == "--settings") {
                if (v.empty()) return fail("--settings: empty file name");
                o.settingsFile = v;
            } else if (arg == "--window") {
                // Writes straight into the options; a refused size may leave them changed, but
                // then the error is set.
                if (!ParseSize(v, o.windowWidth, o.windowHeight))
                    return fail("--window: want WxH, each side from 1 to 8192, e.g. 540x960, got '" + v + "'");
            }
        } else {
            return fail("unknown option '" + arg + "'");
        }
    }
    return result;
}

// The limits and defaults in this text are typed by hand: a change to kMaxWindowSide, the frame
// time range or the defaults in Options needs the same change here, and in the error messages
// above.
std::string UsageText() {
    return R"(usage: tunnel-street [options]
       tunnel-street record encode DEVICE_ID JSON_TEXT OUT_FILE
       tunnel-street record decode DEVICE_ID FILE
       tunnel-street notify [--data-dir DIR] [--now YYYY-MM-DDTHH:MM:SS]

options:
  --headless                no window and no audio device
  --data-dir DIR            persistent data folder; made when missing, and it must be writable
                            (default: $XDG_DATA_HOME/tunnel-street or ~/.local/share/tunnel-street)
  --device-id ID            device identifier (default: the machine id)
  --seed N                  seed of every random generator
  --fixed-dt SECONDS        fixed frame time, 0.001 to 1 (headless default 1/60)
  --now YYYY-MM-DDTHH:MM:SS local wall clock at start; it then advances with real time
  --network online|offline  reachability (default: from the network interfaces)
  --scene NAME              first scene (default: the app's first scene)
  --script FILE             play the script, then exit
  --exit-after SECONDS      exit after this much real time
  --window WxH              window (or headless view) size, each side up to 8192, default 540x960
  --ads house|none|fail     adverts: in-house (default), none (no advert controller), every load fails
  --settings FILE           settings overriding the shipped settings.json and the data folder's
  --help                    this text

exit status: 0 done (also on SIGTERM or SIGINT), 1 internal error,
             2 script, option, settings or data folder error, 3 failed expectation
)";
}
