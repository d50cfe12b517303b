/*
 * Defines the constant vehicle and aim-range tables and two lookups that fall back to entry 0
 * instead of reading outside them.
 */
#include "game/vehicle_catalogue.h"

namespace shellcast {

// Names in Windows-1252; a literal is split where a hex escape would swallow the next letter.
const Vehicle kVehicles[kVehicleCount] = {
    {"Nave Banheira", "Bathtub Ship", 0, 40.0f, 3.0f, {0, 0, 0}, {100, 100, 100}},
    {"Carrim Popular", "Popular Car", 1, 60.0f, 1.5f, {0, 0, 0}, {100, 100, 100}},
    {"Futura M\xE1quina de Lavar",
     "Wannabe Washing Machine",
     2,
     25.0f,
     0.5f,
     {0, 0, 0},
     {100, 100, 100}},
    {"Moita", "Thicket", 3, 80.0f, 1.0f, {0, 0, 0}, {100, 100, 100}},
    {"Buu-Car", "Boo-Car", 2, 50.0f, 2.0f, {0, 0, 0}, {100, 100, 100}},
    {"A\xF4"
     "a Can\xF4"
     "a",
     "Oe Canoe",
     2,
     45.0f,
     2.0f,
     {0, 0, 0},
     {100, 100, 100}},
    {"Carrinho de supermercado", "Supermarket trolley", 2, 40.0f, 2.2f, {0, 0, 0}, {100, 100, 100}},
    {"Lesma", "Snail", 3, 10.0f, 0.3f, {0, 0, 0}, {100, 100, 100}},
    {"Nuvem Azul", "Blue Cloud", 0, 50.0f, 2.5f, {0, 0, 0}, {100, 100, 100}},
    {"Alguma coisa branca", "Something white", 2, 40.0f, 1.4f, {0, 0, 0}, {100, 100, 100}},
};

// Pairs of highest and lowest angle: class 0 spans 90 down to 0 degrees, and each later class
// narrows around 45, ending at 50 to 40.
const AimRange kAimRanges[kAimClassCount] = {{90, 0}, {75, 15}, {60, 30}, {50, 40}};

const Vehicle& vehicleAt(int32_t index) {
    if (index < 0 || index >= kVehicleCount) return kVehicles[0];
    return kVehicles[index];
}

const AimRange& aimRangeOf(int32_t vehicleIndex) {
    const uint32_t aimClass = vehicleAt(vehicleIndex).aimClass;
    // aimClass is unsigned, so one comparison also catches huge values. Example: index 3 has class
    // 3 and gets {50, 40}; index 12 falls back to vehicle 0, class 0, {90, 0}.
    return kAimRanges[aimClass < kAimClassCount ? aimClass : 0];
}

}  // namespace shellcast
