#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

/// The note a desktop shows after sharing: the text went to the clipboard.
inline constexpr const char* kCopiedToClipboardNote = "Copied to the clipboard";

/// What a share did.
struct ShareOutcome {
    bool delivered = false;
    /// A short line to show the player afterwards; empty when the device's
    /// own share screen already told them.
    std::string note;
};

/// Hands one text to whatever the device offers for sharing. The desktop
/// puts it on the clipboard; tests put a RecordingShareSheet in its place.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual ShareOutcome ShareText(const std::string& text) = 0;
};

/// Test double, and the headless run's clipboard: keeps every text shared.
class RecordingShareSheet : public ShareSheet {
public:
    std::vector<std::string> shared;
    ShareOutcome outcome{true, kCopiedToClipboardNote};  ///< what every share answers

    ShareOutcome ShareText(const std::string& text) override {
        shared.push_back(text);
        return outcome;
    }
};

namespace Platform {
/// The share sheet in use; a RecordingShareSheet until one is installed.
ShareSheet& shareSheet();
/// Installs a share sheet (null: a new recording one) and returns the previous one.
std::unique_ptr<ShareSheet> SetShareSheet(std::unique_ptr<ShareSheet> s);

/// Shares a text through the installed sheet; when the outcome has a note,
/// raises ShareNote with it so that the screen on show can display it.
/// Main thread only.
ShareOutcome ShareText(const std::string& text);
/// Raised by ShareText with the note to show. A component that shows the
/// note adds its handler when enabled and removes it when disabled.
Event<const std::string&>& ShareNote();
/// The texts that reached the sheet in this run, oldest first (for dumps).
const std::vector<std::string>& SharedTexts();
/// Starts a new run's list.
void ForgetSharedTexts();
}  // namespace Platform

}  // namespace engine
