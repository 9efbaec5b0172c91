// The registry reader: the input is the cloud registry's text as a download
// brings it. It is read or refused with a reason; a registry read is written
// back and read again to the same registry, and a merge done once leaves
// nothing for the same merge to change.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/UsersData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto registry = Tolvar::UsersData::FromJson(text, error);
    if (!registry) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::string again;
    auto back = Tolvar::UsersData::FromJson(registry->ToJson(), again);
    if (!back || !(*back == *registry)) std::abort();
    // A registry from outside may list an account twice; merging is still done in one go.
    Tolvar::UsersData merged;
    merged.Merge(*registry);
    if (merged.Merge(*registry)) std::abort();
    return 0;
}
