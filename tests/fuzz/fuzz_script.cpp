// The script reader: the input is a script's text, parsed and checked whole
// (nothing runs). A bad line gives one "file:line: message".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ParsedScript parsed = ParseScript(text, "fuzz.txt");
    if (!parsed.error.empty() && parsed.error.rfind("fuzz.txt:", 0) != 0) std::abort();
    (void)ParseClockOffset(text);
    return 0;
}
