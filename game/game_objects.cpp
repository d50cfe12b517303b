/*
 * Holds the game's module-wide environment, object pointers and wobble in file-local globals. The
 * setters store what the frame hands in, and the accessors return const references to those same
 * globals, so every reader sees the latest setter call. stepWobble is the only code that moves the
 * wobble.
 */
#include "game/game_objects.h"

#include <cstdlib>

#include "engine/debug_log.h"

namespace shellcast {

namespace {

kzt::DebugLog log;

Environment currentEnvironment;
GameObjects currentObjects;
Wobble currentWobble;

}  // namespace

void setEnvironment(float gravity, float windX, float windY, float windAngle, float windSpeed,
                    float frameTime) {
    currentEnvironment.gravity = gravity;
    currentEnvironment.windX = windX;
    currentEnvironment.windY = windY;
    currentEnvironment.windAngle = windAngle;
    currentEnvironment.windSpeed = windSpeed;
    currentEnvironment.frameTime = frameTime;
}

void setBattlefield(Battlefield* battlefield) {
    currentObjects.battlefield = battlefield;
}

void setHudObjects(kzt::SpriteBatch* hudSprites, kzt::BitmapFont* font, ParticleSystem* particles) {
    currentObjects.hudSprites = hudSprites;
    currentObjects.font = font;
    currentObjects.particles = particles;
}

const Environment& environment() {
    return currentEnvironment;
}
const GameObjects& gameObjects() {
    return currentObjects;
}

const Wobble& wobble() {
    return currentWobble;
}

void stepWobble(float frameTime) {
    // On the frame the direction turns, both steps run.
    if (currentWobble.direction == 0) {
        // At 0.04 per second with a frameTime of 0.02, each frame adds 0.0008. From 0 the value
        // reaches 0.0256 on the 32nd frame, turns, and the falling branch brings it back to 0.0248
        // on that same frame.
        currentWobble.value += 0.04f * frameTime;
        if (currentWobble.value >= 0.025f) currentWobble.direction = 1;
    }
    if (currentWobble.direction == 1) {
        currentWobble.value -= 0.04f * frameTime;
        if (currentWobble.value <= -0.025f) currentWobble.direction = 0;
    }
}

void resetWobble() {
    // Back to value 0 and rising.
    currentWobble = Wobble{};
}

int32_t gameRandom() {
    // The mask keeps 15 bits, so the result is 0 to 32767 whatever the library's RAND_MAX is.
    return std::rand() & 0x7FFF;
}

}  // namespace shellcast
