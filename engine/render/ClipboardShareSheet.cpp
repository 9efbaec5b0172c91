/*
 * Hands shared text to SDL's clipboard and reports the result as a ShareOutcome, with the class
 * reachable only through its factory.
 */
#include "engine/render/ClipboardShareSheet.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine {
namespace {

class ClipboardShareSheet : public ShareSheet {
public:
    ShareOutcome ShareText(const std::string& text) override {
        // SDL returns 0 on success; a failure is logged and gives a default-constructed outcome.
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            Log::Error(std::string("cannot put the shared text on the clipboard: ") + SDL_GetError());
            return {};
        }
        Log::Info("shared text copied to the clipboard");
        return {true, kCopiedToClipboardNote};
    }
};

}  // namespace

std::unique_ptr<ShareSheet> MakeClipboardShareSheet() { return std::make_unique<ClipboardShareSheet>(); }

}  // namespace engine
