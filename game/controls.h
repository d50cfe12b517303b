#pragma once
// What the player at the keyboard and mouse asks of one step of the world.

#include <cstdint>

namespace shellcast {

struct Controls {
    bool newWind = false;        // Enter was pressed
    bool driveLeft = false;      // Left is held
    bool driveRight = false;     // Right is held
    bool aimUp = false;          // Up is held
    bool aimDown = false;        // Down is held
    bool chargeStarted = false;  // Space was pressed
    bool chargeHeld = false;     // Space is held
    bool carve = false;          // the left button is held: carve under the pointer
    // The pointer in screen pixels, and the screen position of the map's top-left pixel.
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int32_t viewX = 0;
    int32_t viewY = 0;
};

}  // namespace shellcast
