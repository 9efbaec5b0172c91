#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/Log.h"
#include "engine/render/ClipboardShareSheet.h"

using namespace engine;

TEST(ClipboardShareSheetTest, PutsTheTextOnTheClipboardAndSaysSo) {
    Log::SetQuiet(true);
    auto sheet = MakeClipboardShareSheet();

    // No video system (a headless run): the share fails with a log line.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    Log::Clear();
    ShareOutcome failed = sheet->ShareText("x");
    EXPECT_FALSE(failed.delivered);
    EXPECT_TRUE(failed.note.empty());
    EXPECT_TRUE(Log::Contains("cannot put the shared text on the clipboard"));

    // SDL keeps the clipboard itself on a display driver without one.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string text = "Kick it with me: https://store.example/details?id=street.tunnel";
    ShareOutcome ok = sheet->ShareText(text);
    char* clip = SDL_GetClipboardText();
    std::string got = clip ? clip : "";
    SDL_free(clip);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(ok.delivered);
    EXPECT_EQ(ok.note, "Copied to the clipboard");
    EXPECT_EQ(got, text);
}
