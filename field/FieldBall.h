#pragma once

/// A kicked ball as the walkers, the vehicles and their tyres see it when it
/// touches them. The game's ball (ball/FootballHandler) and the tutorial's are ones; the field
/// finds it on the touching object with GetComponent<FieldBall>(), so it
/// never includes the ball's code, which sits above it.
class FieldBall {
public:
    /// It has nutmegged a walker: walkers let it through, and a tyre that it
    /// touches costs no hand ball.
    virtual bool IsPassThroughPlayer() const = 0;
    /// A vehicle counted it as passing under it.
    virtual void SetPassThroughCar() = 0;
    virtual bool IsPassThroughCar() const { return false; }
    /// A walker's body or a tyre touched it: it reverses and falls back.
    virtual void DeviateBall() = 0;
    /// A hit by it counts in a match: reported to the game manager, felt as
    /// a vibration. The tutorial's ball only makes the walker stumble.
    virtual bool CountsInMatch() const { return true; }

protected:
    ~FieldBall() = default;
};
