#pragma once

/// The side from which a walker or vehicle enters the field.
enum class Direction { Left = 0, Right = 1, Any = 2 };
