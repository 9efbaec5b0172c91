// The layers: every #include "..." in the tree points to its own folder or a
// folder below it, in the order the build gives (TUNNEL_LAYERS, bottom to
// top). The libraries catch a wrong-way call at link time; this catches the
// wrong-way include as well, header-only ones included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool IsSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc" || e == ".inl";
}

/// A build tree inside the source tree holds generated sources; it is no layer.
bool IsBuildTree(const fs::path& dir) { return fs::exists(dir / "CMakeCache.txt"); }

/// Top-level folders that hold C++ sources (hidden folders and build trees left out).
std::vector<std::string> SourceFolders(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || IsBuildTree(entry.path())) continue;
        for (const auto& f : fs::recursive_directory_iterator(entry.path()))
            if (f.is_regular_file() && IsSource(f.path())) {
                out.push_back(name);
                break;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// The name in a line `#include "name"` (spaces allowed around `#`), or "".
std::string QuotedInclude(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

struct Violation {
    std::string file;  ///< relative to the root
    int line = 0;
    std::string message;
};

/// Every quoted include under the root's layer folders that reaches a folder
/// above its own, or that names no file in the tree. A quoted include is
/// looked up as the compiler does: beside the including file, then from the
/// root.
std::vector<Violation> CheckIncludes(const fs::path& root, const std::vector<std::string>& layers) {
    auto rank = [&](const std::string& folder) {
        auto it = std::find(layers.begin(), layers.end(), folder);
        return it == layers.end() ? -1 : int(it - layers.begin());
    };
    const fs::path top = fs::weakly_canonical(root);
    // The first folder of a path within the tree ("" outside it).
    auto folderOf = [&](const fs::path& p) {
        const fs::path rel = fs::weakly_canonical(p).lexically_relative(top);
        return rel.empty() || *rel.begin() == ".." ? std::string() : rel.begin()->string();
    };
    std::vector<Violation> out;
    for (const std::string& layer : layers) {
        if (!fs::is_directory(root / layer)) continue;
        for (const auto& f : fs::recursive_directory_iterator(root / layer)) {
            if (!f.is_regular_file() || !IsSource(f.path())) continue;
            std::ifstream in(f.path());
            int n = 0;
            for (std::string text; std::getline(in, text);) {
                ++n;
                const std::string name = QuotedInclude(text);
                if (name.empty()) continue;
                const std::string file = fs::relative(f.path(), root).string();
                fs::path target = f.path().parent_path() / name;
                if (!fs::exists(target)) target = root / name;
                if (!fs::exists(target)) {
                    out.push_back({file, n, "includes \"" + name + "\", which is no file of the tree"});
                    continue;
                }
                const std::string to = folderOf(target);
                if (to.empty())
                    out.push_back({file, n, "includes \"" + name + "\", which lies outside the tree"});
                else if (rank(to) > rank(layer))
                    out.push_back({file, n, "includes \"" + name + "\": " + to + "/ lies above " + layer + "/"});
            }
        }
    }
    return out;
}

std::string Describe(const std::vector<Violation>& vs) {
    std::string s;
    for (const Violation& v : vs) s += "  " + v.file + ":" + std::to_string(v.line) + " " + v.message + "\n";
    return s;
}

const std::vector<std::string> kLayers = Split(TUNNEL_LAYERS);

TEST(Layers, EveryIncludeInTheTreePointsToItsOwnFolderOrBelow) {
    const auto violations = CheckIncludes(fs::path(TUNNEL_SOURCE_DIR), kLayers);
    EXPECT_TRUE(violations.empty()) << "Wrong-way includes (layers bottom to top: " << TUNNEL_LAYERS
                                    << "; docs/ARCHITECTURE.md says how to reach upwards):\n"
                                    << Describe(violations);
}

TEST(Layers, EverySourceFolderHasItsPlaceInTheOrder) {
    for (const std::string& folder : SourceFolders(fs::path(TUNNEL_SOURCE_DIR)))
        EXPECT_NE(std::find(kLayers.begin(), kLayers.end(), folder), kLayers.end())
            << folder << "/ holds sources but is not in TUNNEL_LAYERS (CMakeLists.txt): give it its place";
}

// The check itself, on small trees: each case's files and the violations
// ("file:line") it must find.
struct TreeCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, text
    std::vector<std::string> expected;
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class LayerCheck : public ::testing::TestWithParam<TreeCase> {};

TEST_P(LayerCheck, FindsExactlyTheWrongWayIncludes) {
    const TreeCase& c = GetParam();
    const fs::path root = fs::temp_directory_path() / ("ts-layers-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(root);
    for (const auto& [path, text] : c.files) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    std::vector<std::string> found;
    for (const Violation& v : CheckIncludes(root, {"engine", "game", "scenes"}))
        found.push_back(v.file + ":" + std::to_string(v.line));
    std::sort(found.begin(), found.end());
    fs::remove_all(root);
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, LayerCheck,
    ::testing::Values(
        TreeCase{"down",
                 {{"engine/Time.h", "#pragma once\n"},
                  {"game/Score.h", "#pragma once\n#include \"engine/Time.h\"\n"},
                  {"scenes/Build.cpp", "#include \"game/Score.h\"\n#include \"Local.h\"\n#include <vector>\n"},
                  {"scenes/Local.h", "#pragma once\n"}},
                 {}},
        TreeCase{"up",
                 {{"engine/Time.h", "#pragma once\n// a comment\n#include \"game/Score.h\"\n"},
                  {"engine/Time.cpp", "  #  include \"scenes/Build.h\"\n"},
                  {"game/Score.h", "#pragma once\n"},
                  {"scenes/Build.h", "#pragma once\n"}},
                 {"engine/Time.cpp:1", "engine/Time.h:3"}},
        TreeCase{"relative",
                 {{"engine/Time.h", "#include \"../game/Score.h\"\n"},
                  {"game/Score.h", "#pragma once\n"},
                  {"game/Missing.cpp", "#include \"game/Gone.h\"\n"}},
                 {"engine/Time.h:1", "game/Missing.cpp:1"}}),
    [](const ::testing::TestParamInfo<TreeCase>& i) { return std::string(i.param.name); });

}  // namespace
