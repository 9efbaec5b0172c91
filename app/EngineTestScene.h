#pragma once

/// Registers "EngineTest": a scene that shows the presentation layer at work
/// (world sprites through the camera, and every UI widget) for screenshots
/// at different window sizes.
void RegisterEngineTestScene();
