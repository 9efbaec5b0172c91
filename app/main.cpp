#include <cstring>
#include <exception>
#include <iostream>

#include "app/App.h"
#include "app/NotifyTool.h"
#include "app/RecordTool.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    // The one catch-all: anything that escapes is a fault of ours; say what it was.
    try {
        if (argc > 1 && std::strcmp(argv[1], "record") == 0) return RunRecordTool(argc - 1, argv + 1);
        if (argc > 1 && std::strcmp(argv[1], "notify") == 0) return RunNotifyTool(argc - 1, argv + 1);
        return App::Main(argc, argv);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("tunnel-street: unexpected error: ") + e.what());
        return 1;
    } catch (...) {
        engine::Log::Error("tunnel-street: unexpected error");
        return 1;
    }
}
