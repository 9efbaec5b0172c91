#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

/// The 2D physics step: trigger contacts between colliders, run once per
/// fixed step (Physics2D.cpp says how).
namespace Physics2D {
/// Project settings that game code reads (their lengths shape ball curves).
inline Vec2 gravity{0, -9.81f};
inline Vec3 gravity3D{0, -9.81f, 0};

/// Resets the step's contacts and registers Step as the frame loop's physics hook.
void Install();
/// One physics step: every collider's shape is placed after its object's
/// world transform, the touching pairs are found, OnTriggerEnter runs for
/// every pair that began to touch (in creation order), then pending
/// MovePosition calls (also those made in the callbacks) are applied to
/// transforms; the next step's contacts see them. Nothing is integrated, so
/// the step's length plays no part.
void Step(float dt);
/// Drops every contact and pending move; gravity back to defaults.
/// Colliders that still exist get new shapes in the next step.
void Reset();

/// Collider pairs touching now (tests).
int ContactCount();
/// An active collider whose shape contains the world point, else null.
Collider2D* OverlapPoint(Vec2 worldPoint);
/// Every active collider whose shape contains the world point, in creation order.
std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint);

/// Splits a closed outline into convex polygons of at most 8 vertices
/// (counter-clockwise), dropping slivers. Empty when the outline has no area.
std::vector<std::vector<Vec2>> ConvexPieces(const std::vector<Vec2>& outline);
/// ConvexPieces, made once per process for each outline and kept: the
/// colliders use it, and a scene's preload calls it on its loader thread so
/// that no walk frame pays for its pieces while the game runs. Thread-safe.
std::vector<std::vector<Vec2>> ConvexPiecesShared(const std::vector<Vec2>& outline);
/// Hands ConvexPiecesShared the pieces of an outline made earlier (read from
/// the art cache), so that it does not make them again. `pieces` must be
/// what ConvexPieces gives for `outline`. Thread-safe.
void KeepConvexPieces(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>> pieces);
}  // namespace Physics2D

}  // namespace engine
