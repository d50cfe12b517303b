#pragma once
// The lights a program has created, kept so they can be switched, moved, and set on the
// device again after a reset (a reset forgets all lights). A light's position in the set is
// its index on the device.

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/types.h"

namespace kzt {

struct LightRecord {
    gfx::Light light;
    bool enabled;
};

class LightSet {
  public:
    // The device this set's lights are set on (borrowed: it must outlive the set; none until
    // set: creating and switching lights are refused with a warning).
    void SetDevice(gfx::Device* target) { device = target; }

    // Sets and switches on a light at device index `index` (type 1 point, 2 spot,
    // 3 directional; the direction is normalised; colours get alpha 1.0) and stores it:
    // appended when `index` is at or beyond the end, else in place of the record at `index`.
    // With `replace` the record at `index` is replaced (appended when there is none).
    bool CreateLight(uint32_t index, uint32_t type, float positionX, float positionY,
                     float positionZ, float directionX, float directionY, float directionZ,
                     float diffuseR, float diffuseG, float diffuseB, float ambientR, float ambientG,
                     float ambientB, float specularR, float specularG, float specularB, float range,
                     bool replace);
    // New position and direction for a stored light; sets it again, which switches it on.
    bool MoveLight(uint32_t index, float positionX, float positionY, float positionZ,
                   float directionX, float directionY, float directionZ);
    bool SwitchLight(uint32_t index, bool on);
    // Sets every switched-on light on the device again, at its position in the set.
    void RestoreLights();

    const std::vector<LightRecord>& Records() const { return records; }

  private:
    gfx::Device* device = nullptr;
    std::vector<LightRecord> records;
};

}  // namespace kzt
