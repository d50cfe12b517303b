#pragma once
// Text in a system typeface (the "fonte gdi" of the log): a font object of the platform that
// renders an installed font straight into the back buffer. Used for the game's diagnostic
// lines.

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"
#include "platform/text/system_font.h"

namespace kzt {

// The font description GdiFont::create hands to the platform: weight 700 only when `bold`
// is 1, fixed pitch only when `fixedPitch` is 1, the face name cut to 31 characters,
// antialiased quality, default character set.
platform::FontDescription MakeGdiFontDescription(int32_t height, uint8_t bold, uint8_t underline,
                                                 uint8_t italic, uint8_t fixedPitch,
                                                 const char* faceName);

class GdiFont {
  public:
    GdiFont();
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    // Creates the font on `device`, the one its text is drawn on (borrowed: it must outlive
    // the font), replacing an earlier font.
    // A null device is refused (logged) and leaves the font as it was: a font never given a
    // device refuses its text with a warning.
    bool create(gfx::Device* device, int32_t height, uint8_t bold, uint8_t underline,
                uint8_t italic, uint8_t fixedPitch, const char* faceName);
    // Draws printf-style text with its top-left corner at (x, y) in screen pixels; at most
    // 255 characters (longer text is cut). False when nothing could be drawn.
    bool drawText(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void release();
    // Device-loss hook: passes the reset and then the lost notification to the font object.
    void onDeviceReset();

    // The platform font object (null until create succeeds).
    platform::SystemFont* GetFont() const { return font.get(); }

  private:
    gfx::Device* device = nullptr;
    gfx::Ref<platform::SystemFont> font;
};

}  // namespace kzt
