#pragma once
// Packing and unpacking of the texture formats, one traits type per format so conversion loops
// are instantiated per format and decide nothing inside the loop.
//
// Packing keeps the top bits of each 8-bit channel (never rounds); the 1-bit alpha is set when
// alpha >= 128. Unpacking widens by bit replication, so 0 stays 0 and the top value becomes 255;
// the 16-bit formats do it through per-byte lookup tables.

#include <array>
#include <cstdint>

#include "platform/gfx/types.h"

namespace gfx::pixel {

// Widening of a 16-bit format through two 256-entry tables, one per byte: every channel's
// replicated bits split into a part from the low byte and a part from the high byte that never
// overlap, so OR-ing the two entries gives the widened colour.
template <typename Widen>
struct ByteTables {
    std::array<uint32_t, 256> low{}, high{};
    constexpr ByteTables() {
        for (uint32_t b = 0; b < 256; ++b) {
            low[b] = Widen::formula(static_cast<uint16_t>(b));
            high[b] = Widen::formula(static_cast<uint16_t>(b << 8));
        }
    }
};
template <typename Widen>
inline constexpr ByteTables<Widen> kByteTables{};

template <typename Widen>
inline uint32_t widenByTables(uint16_t p) {
    return kByteTables<Widen>.low[p & 255] | kByteTables<Widen>.high[p >> 8];
}

struct A8R8G8B8 {
    using Storage = uint32_t;
    static constexpr Format kFormat = Format::A8R8G8B8;
    static Storage pack(uint32_t argb) { return argb; }
    static uint32_t unpack(Storage p) { return p; }
};

struct X8R8G8B8 {
    using Storage = uint32_t;
    static constexpr Format kFormat = Format::X8R8G8B8;
    static Storage pack(uint32_t argb) { return argb | 0xFF000000u; }
    static uint32_t unpack(Storage p) { return p | 0xFF000000u; }
};

struct R5G6B5 {
    using Storage = uint16_t;
    static constexpr Format kFormat = Format::R5G6B5;
    static Storage pack(uint32_t argb) {
        return static_cast<Storage>(((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) |
                                    ((argb >> 3) & 0x001Fu));
    }
    static constexpr uint32_t formula(Storage p) {
        const uint32_t r = (p >> 11) & 31u, g = (p >> 5) & 63u, b = p & 31u;
        return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) |
               (b << 3 | b >> 2);
    }
    static uint32_t unpack(Storage p) { return widenByTables<R5G6B5>(p); }
};

struct A1R5G5B5 {
    using Storage = uint16_t;
    static constexpr Format kFormat = Format::A1R5G5B5;
    static Storage pack(uint32_t argb) {
        return static_cast<Storage>(((argb >> 16) & 0x8000u) | ((argb >> 9) & 0x7C00u) |
                                    ((argb >> 6) & 0x03E0u) | ((argb >> 3) & 0x001Fu));
    }
    static constexpr uint32_t formula(Storage p) {
        const uint32_t r = (p >> 10) & 31u, g = (p >> 5) & 31u, b = p & 31u;
        const uint32_t a = (p & 0x8000u) ? 0xFF000000u : 0u;
        return a | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
    static uint32_t unpack(Storage p) { return widenByTables<A1R5G5B5>(p); }
};

struct A4R4G4B4 {
    using Storage = uint16_t;
    static constexpr Format kFormat = Format::A4R4G4B4;
    static Storage pack(uint32_t argb) {
        return static_cast<Storage>(((argb >> 16) & 0xF000u) | ((argb >> 12) & 0x0F00u) |
                                    ((argb >> 8) & 0x00F0u) | ((argb >> 4) & 0x000Fu));
    }
    static constexpr uint32_t formula(Storage p) {
        const uint32_t a = (p >> 12) & 15u, r = (p >> 8) & 15u, g = (p >> 4) & 15u, b = p & 15u;
        return (a * 17u) << 24 | (r * 17u) << 16 | (g * 17u) << 8 | b * 17u;
    }
    static uint32_t unpack(Storage p) { return widenByTables<A4R4G4B4>(p); }
};

// Calls fn(Traits{}) with the traits of `format`; false for formats textures cannot have.
template <typename Fn>
bool dispatch(Format format, Fn&& fn) {
    switch (format) {
        case Format::A8R8G8B8:
            fn(A8R8G8B8{});
            return true;
        case Format::X8R8G8B8:
            fn(X8R8G8B8{});
            return true;
        case Format::R5G6B5:
            fn(R5G6B5{});
            return true;
        case Format::A1R5G5B5:
            fn(A1R5G5B5{});
            return true;
        case Format::A4R4G4B4:
            fn(A4R4G4B4{});
            return true;
        default:
            return false;
    }
}

}  // namespace gfx::pixel
