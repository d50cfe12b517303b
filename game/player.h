#pragma once
// One combatant (a character riding a vehicle) and the single shell that may be in flight.

#include <cstddef>
#include <cstdint>
#include <string>

namespace shellcast {

// Map coordinates in pixels (x to the right, y downwards); angles in radians.
struct Player {
    std::string name;  // the key by which every operation finds the player
    bool isComputer = false;
    bool outOfPlay = false;  // skipped by the update and the labels
    bool wreck = false;      // knocked out in a match: still falls, drawn dark, takes no turns
    bool airborne = true;    // falling or sliding freely
    uint8_t bounces = 0;     // bounces since the last free fall, 0 to 3
    int32_t character = 0;   // character picture slot 0 to 7
    int32_t vehicle = 0;     // vehicle catalogue index 0 to 9
    int32_t energy = 1000;   // 0 to 1000; only a match's shells take it away
    float x = 0.0f;          // bottom centre of the vehicle, where it touches the ground
    float y = 0.0f;
    float tilt = 0.0f;        // smoothed ground slope
    float targetTilt = 0.0f;  // slope measured this frame
    float shownTilt = 0.0f;   // slope used for drawing and aiming
    int32_t probeLeft = 0;    // ground probe offsets, -9 to 9
    int32_t probeRight = 0;
    int32_t facing = 0;  // 0 facing right, 1 facing left (the sprite flip is facing + 1)
    float vx = 0.0f;     // velocity while airborne
    float vy = 0.0f;
    float aim = 0.0f;  // aim angle above the facing direction
};

// The shell in flight; its position moves by 10 * frameTime * velocity per frame.
struct Shot {
    static constexpr size_t kShooterSize = 128;  // 127 characters and the terminator
    char shooter[kShooterSize] = {};
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float angle = 0.0f;   // direction of travel
    bool active = false;  // a shell is in flight
};

}  // namespace shellcast
