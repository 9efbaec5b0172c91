#pragma once
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"

namespace art {

/// The pictures and the geometry of one vehicle, side view with a slight
/// top-down look, facing +x. Positions are world units relative to the
/// pivot (the middle of the ground line), +y up.
struct VehicleArt {
    float pixelsPerUnit = 0;
    engine::Image body;      ///< without wheels; includes a faint ground shadow
    /// Pivot in `body`, normalized: x from the left edge, y from the BOTTOM
    /// edge; it lies on the ground line.
    engine::Vec2 bodyPivot;
    /// Closed counter-clockwise polygons tracing the drawn body; every point
    /// is at or above gapTop (nothing below the underbody).
    std::vector<std::vector<engine::Vec2>> bodyOutline;
    engine::Image wheel;     ///< one wheel, square, spins about its centre
    float wheelRadius = 0;
    std::vector<engine::Vec2> wheelPositions;  ///< wheel centres
    engine::Vec2 nutmegMarker;                 ///< centre of the gap under the body
    /// Window for the ball's centre x, relative to the marker, in which a ball
    /// of diameter kVehicleBallDiameter passes between the wheels untouched.
    float gapXMin = 0, gapXMax = 0;
    float gapTop = 0;        ///< height of the underbody above the ground line
    float length = 0;        ///< bumper to bumper
    float height = 0;        ///< ground to roof
};

/// Ball size the vehicle gaps are made for (the ball has shrunk by the time
/// it reaches the vehicle lanes).
constexpr float kVehicleBallDiameter = 0.3f;

/// 0 small car, 1 delivery van, 2 city bus, 3 taxi.
int VehicleCount();
/// `kind` is taken modulo VehicleCount().
VehicleArt MakeVehicle(int kind, float pixelsPerUnit);

}  // namespace art
