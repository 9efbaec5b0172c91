#pragma once
// Pieces of the game's field, for the scene part and the tests that build a
// single walker or vehicle.

namespace engine {
class GameObject;
}

namespace field {

/// Feet lines of the walker lanes, nearest first.
constexpr float kWalkerLanes[4] = {0.45f, 1.1f, 1.75f, 2.4f};
/// Ground lines of the vehicle lanes.
constexpr float kVehicleLanes[2] = {-1.4f, -0.5f};
/// Number of vehicles on the field's list.
constexpr int kVehicleCount = 4;

/// Walker lane (0..3) of walker `index`, and its perspective scale.
int WalkerLane(int index);
float WalkerScale(int index);

/// The street background ("background", sorting order 0).
engine::GameObject* BuildBackground(float pixelsPerUnit);
/// Walker `index` (0..7) as "walker<index>", active; the caller hides it.
engine::GameObject* BuildWalker(int index, float pixelsPerUnit);
/// Vehicle `slot` (0..kVehicleCount-1) as "vehicle<slot>", active.
engine::GameObject* BuildVehicle(int slot, float pixelsPerUnit);

/// Ball radius the vehicle nutmeg windows are made for (the ball is about
/// 0.42 to 0.46 units across when it reaches the vehicle lanes).
constexpr float kVehicleBallRadius = 0.22f;

}  // namespace field
