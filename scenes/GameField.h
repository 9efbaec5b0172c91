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

/// Height of the kick line: the launcher, the ball waiting on it and the
/// line drawn under them, and where every kick starts.
constexpr float kKickLineY = -3.6f;
/// The game ball at launch (scale 1): drawn this size, with a collider of
/// this radius. Small enough that it fits between a walker's open legs with
/// room to aim: about 0.29 to 0.31 units across at the walker lanes.
constexpr float kBallRadius = 0.18f;
/// The launcher's flight-speed factor (the ball's Speed).
constexpr float kBallSpeed = 1.5f;
/// Length of the typical firm swipe (world units) the windows are made for.
constexpr float kTypicalSwipe = 3.0f;

/// Radius of the game ball when its curve first reaches height y for a
/// straight kick of the typical swipe, stepped at 60 frames a second like
/// the flight itself (the shrink depends only on the time in flight).
float BallRadiusAt(float y);

}  // namespace field
