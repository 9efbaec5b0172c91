#pragma once
#include <memory>

#include "engine/ShareSheet.h"

namespace engine {

/// The desktop's share sheet: the text goes to the clipboard, ready to paste
/// into a message, and the note says so. Needs the window's video system
/// (a windowed renderer); without it the share fails with a log line.
std::unique_ptr<ShareSheet> MakeClipboardShareSheet();

}  // namespace engine
