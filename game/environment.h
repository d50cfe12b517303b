#pragma once
// The forces of the world: gravity and the wind. Rates are per second; every step multiplies
// them by its duration.

namespace shellcast {

struct Environment {
    float gravity = 9.8f;
    float windX = -0.01f;
    float windY = 0.0f;
    float windSpeed = 0.0f;
    float windAngle = 0.0f;  // degrees; 0 blows upwards
};

}  // namespace shellcast
