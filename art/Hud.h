#pragma once
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"

/// HUD and menu pictures. Sizes are in UI canvas units (the 1080 x 1920
/// reference canvas); `scale` is real pixels per canvas unit, so an image is
/// round(size * scale) pixels. Pictures with a drop shadow keep it inside
/// their image: the face of a button of height h is about 0.92 h tall,
/// shifted up, with the shadow in the bottom 8%.
namespace art::hud {

enum class ButtonColor { Green, Gold, Red, White, Navy };

enum class Icon {
    None,
    Play,
    Pause,
    Home,
    Replay,
    PlayVideo,
    Close,
    SoundOn,
    SoundOff,
    Music,
    MusicOff,
    Share,
    Gift,
    Star,
    Plus,
    Settings,  ///< a cog
    Help,      ///< a question mark (the tutorial)
    Shirt,     ///< a football jersey (merchandise)
    Bell,      ///< notifications
    Vibrate,   ///< a phone shaking
    Shield,    ///< privacy
    Scarf,     ///< a striped supporter's scarf
    Person,    ///< a head and shoulders (the profile)
};

/// A net sack full of footballs (the ball bag counter), size x size.
engine::Image BallBag(float size, float scale);
/// A football held in a hand (the hand-ball counter), size x size.
engine::Image HandBall(float size, float scale);
/// A small pyramid of balls (used like coins in rewards), size x size.
engine::Image BallStack(float size, float scale);

/// A pill-shaped translucent panel for counters and labels.
engine::Image Panel(float width, float height, float scale,
                    engine::Color fill = engine::Color::Hex(0x1d2b4a, 0.78f));

/// A round button with an icon; the icon is navy on white, white otherwise.
engine::Image RoundButton(float diameter, ButtonColor color, Icon icon, float scale);
/// A rounded-rectangle button with an optional icon left of the label.
engine::Image RectButton(float width, float height, ButtonColor color, Icon icon, const std::string& label,
                         float scale);
/// An icon alone, drawn in `color` within size x size.
engine::Image IconImage(Icon icon, float size, engine::Color color, float scale);

/// The red marker dot that asks for attention (a white rim, a shine),
/// size x size.
engine::Image RedDot(float size, float scale);

/// A star burst with rays behind bonus pop-up texts, size x size.
engine::Image Burst(float size, float scale);
/// The ribbon banner behind the "Game Over" title.
engine::Image GameOverBanner(float width, float height, float scale);

/// Colours of the UI, for code that draws text over these pictures.
engine::Color Navy();
engine::Color Gold();
engine::Color Green();
engine::Color Red();

}  // namespace art::hud
