// The preference store reader: the input is the file prefs.json in a data
// folder that the store opens. A file it cannot use is set aside and the
// store starts empty; whatever it reads, it can write back.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = [] {
        std::string tmpl = (fs::temp_directory_path() / "tunnel-fuzz-prefs-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    {
        std::ofstream out(folder / "prefs.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::Prefs::Open(folder.string());
    (void)engine::Prefs::DumpJson();
    (void)engine::Prefs::GetInt("highscore");
    (void)engine::Prefs::GetString("name");
    engine::Prefs::Close();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every set-aside file logs a line; thousands a second say nothing new.
    engine::Log::SetQuiet(true);
    return 0;
}
