#pragma once
// The vehicle catalogue and the aim ranges of its four classes: constant data.

#include <cstdint>

namespace shellcast {

// One vehicle of the catalogue. Only `aimClass` drives behaviour (the aim range and the frame of
// the sight picture); the names and the numbers after it are carried as data.
struct Vehicle {
    char namePt[30];  // Portuguese name, Windows-1252, NUL-padded
    char nameEn[30];  // English name, NUL-padded
    uint32_t aimClass;
    float a;
    float b;
    int32_t zeros[3];
    int32_t hundreds[3];
};

// Highest and lowest aim angle of a class, in whole degrees.
struct AimRange {
    int32_t highest;
    int32_t lowest;
};

inline constexpr int kVehicleCount = 10;
inline constexpr int kAimClassCount = 4;

extern const Vehicle kVehicles[kVehicleCount];
extern const AimRange kAimRanges[kAimClassCount];

// The vehicle of a catalogue index; an index outside 0..9 gives vehicle 0, so a bad index can
// never read outside the table.
const Vehicle& vehicleAt(int32_t index);
// The aim range of a vehicle's class (class outside 0..3 gives class 0).
const AimRange& aimRangeOf(int32_t vehicleIndex);

}  // namespace shellcast
