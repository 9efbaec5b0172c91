#pragma once
#include "engine/Math.h"

/// Geometry of the main camera.
class CameraTools {
public:
    /// The world rectangle the main (orthographic) camera sees: height twice
    /// its orthographic size, width height times its aspect, centred on the
    /// camera. Empty at the origin when there is no main camera.
    static engine::Rect GetCameraSize();
};
