#pragma once

/// Registers every scene of the game with engine::SceneManager and applies
/// the game's engine settings (ApplyProjectSettings). The first scene
/// registered is the scene the app starts in.
void RegisterScenes();

/// The game's engine settings: one physics step per displayed frame at 60
/// frames per second, so that every drawn position of a ball is the one its
/// contacts are tested at before it moves on.
void ApplyProjectSettings();
