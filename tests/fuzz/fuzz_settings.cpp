// The deployment settings reader: the input is a settings file's text. It
// is taken or refused with a message naming the key; never more.
#include <cstdint>
#include <string>

#include "services/DeploymentSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string error = DeploymentSettings::LoadText(text, "fuzz.json");
    (void)DeploymentSettings::All();
    DeploymentSettings::Clear();
    (void)error;
    return 0;
}
