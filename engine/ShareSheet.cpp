/*
 * Routes every shared text through one replaceable, process-wide sheet, lists those the sheet
 * reports as delivered, and raises its note, if any, to listeners.
 */
#include "engine/ShareSheet.h"

namespace engine::Platform {
namespace {

std::unique_ptr<ShareSheet>& Installed() {
    static std::unique_ptr<ShareSheet> current = std::make_unique<RecordingShareSheet>();
    return current;
}

std::vector<std::string>& Shared() {
    static std::vector<std::string> texts;
    return texts;
}

}  // namespace

ShareSheet& shareSheet() { return *Installed(); }

std::unique_ptr<ShareSheet> SetShareSheet(std::unique_ptr<ShareSheet> s) {
    if (!s) s = std::make_unique<RecordingShareSheet>();
    // After the swap s holds the previous sheet, and ownership of it passes to the caller.
    std::swap(Installed(), s);
    return s;
}

Event<const std::string&>& ShareNote() {
    static Event<const std::string&> event;
    return event;
}

ShareOutcome ShareText(const std::string& text) {
    ShareOutcome outcome = shareSheet().ShareText(text);
    // This list is kept apart from the sheet, so installing another sheet leaves it as it was.
    if (outcome.delivered) Shared().push_back(text);
    if (!outcome.note.empty()) ShareNote().Raise(outcome.note);
    return outcome;
}

const std::vector<std::string>& SharedTexts() { return Shared(); }

void ForgetSharedTexts() { Shared().clear(); }

}  // namespace engine::Platform
