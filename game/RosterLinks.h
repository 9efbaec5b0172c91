#pragma once

class CarManager;
class PlayerManager;
namespace engine {
class Component;
}

/// How GameManagerGM's roster reaches the walkers and the vehicles it holds.
/// Their classes live in field/, above the game core, so the roster knows
/// them by name only; PlayerManager and CarManager set these in their
/// constructors, which run before any of them can be on the roster.
struct RosterLinks {
    /// The walker as a component: its object and whether it is alive.
    static inline engine::Component* (*walker)(PlayerManager*) = nullptr;
    /// Its place among the walkers (PlayerManager::index).
    static inline int (*walkerIndex)(PlayerManager*) = nullptr;
    /// The vehicle as a component.
    static inline engine::Component* (*vehicle)(CarManager*) = nullptr;
};
