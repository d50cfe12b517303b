#pragma once
// Module-wide values of the game objects: the physical constants and the frame time handed in
// by the frame every frame, the objects the players draw with and collide against, the wobble
// of the players' pictures, and the game's random numbers.

#include <cstdint>

namespace kzt {
class SpriteBatch;
class BitmapFont;
}  // namespace kzt

namespace shellcast {

class Battlefield;
class ParticleSystem;

// Set every frame by setEnvironment; all rates are multiplied by frameTime (seconds).
struct Environment {
    float gravity = 0.0f;
    float windX = 0.0f;
    float windY = 0.0f;
    float windAngle = 0.0f;  // degrees
    float windSpeed = 0.0f;
    float frameTime = 0.0f;
};

// The objects the game objects use; each may be null (queries then answer false, nothing is
// drawn or spawned).
struct GameObjects {
    Battlefield* battlefield = nullptr;
    kzt::SpriteBatch* hudSprites = nullptr;
    kzt::BitmapFont* font = nullptr;
    ParticleSystem* particles = nullptr;
};

// A small rotation swinging between -0.025 and 0.025 radians, added to the characters' pictures
// and subtracted from the vehicles'. direction 0: rising, 1: falling.
struct Wobble {
    float value = 0.0f;
    int32_t direction = 0;
};

void setEnvironment(float gravity, float windX, float windY, float windAngle, float windSpeed,
                    float frameTime);
void setBattlefield(Battlefield* battlefield);
void setHudObjects(kzt::SpriteBatch* hudSprites, kzt::BitmapFont* font, ParticleSystem* particles);

const Environment& environment();
const GameObjects& gameObjects();

// The module's wobble; stepWobble advances it by one frame of `frameTime` seconds.
const Wobble& wobble();
void stepWobble(float frameTime);
void resetWobble();

// The game's random numbers: 0 to 32767 from the standard generator (seeded once at start-up
// with std::srand).
int32_t gameRandom();

}  // namespace shellcast
