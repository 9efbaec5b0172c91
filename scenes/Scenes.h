#pragma once

/// Registers every scene of the game with engine::SceneManager. The first one
/// registered is the scene the app starts in.
void RegisterScenes();
