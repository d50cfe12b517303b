#include "engine/gdi_font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/debug_log.h"
#include "platform/files/cp1252.h"

namespace kzt {

namespace {

constexpr LogWriter log;

constexpr int kTextBufferSize = 256;  // at most 255 characters

}  // namespace

platform::FontDescription MakeGdiFontDescription(int32_t height, uint8_t bold, uint8_t underline,
                                                 uint8_t italic, uint8_t fixedPitch,
                                                 const char* faceName) {
    platform::FontDescription d;
    d.height = height;
    d.width = 0;
    d.escapement = 0;
    d.orientation = 0;
    d.weight = bold == 1 ? 700 : 400;
    d.italic = italic;
    d.underline = underline;
    d.strikeOut = 0;
    d.charSet = 1;
    d.outPrecision = 0;
    d.clipPrecision = 0;
    d.quality = 4;
    d.pitchAndFamily = fixedPitch == 1 ? 1 : 0;
    std::memset(d.faceName, 0, sizeof d.faceName);
    if (faceName) std::strncpy(d.faceName, faceName, sizeof d.faceName - 1);
    return d;
}

GdiFont::GdiFont() = default;

GdiFont::~GdiFont() {
    release();
}

bool GdiFont::create(gfx::Device* target, int32_t height, uint8_t bold, uint8_t underline,
                     uint8_t italic, uint8_t fixedPitch, const char* faceName) {
    if (!target) {
        log.Warning("Tentativa de criar fonte sem setar direct3d device.");
        return false;
    }
    release();  // a second create replaces the first font instead of leaking it
    device = target;
    const platform::FontDescription description =
        MakeGdiFontDescription(height, bold, underline, italic, fixedPitch, faceName);
    const gfx::Result r = platform::SystemFont::create(device, description, font.put());
    if (r == gfx::kOutOfMemory) {
        font.reset();
        log.Warning("Sem memoria para criar fonte.");
        return false;
    }
    if (!gfx::succeeded(r) || !font) {
        // No usable font: reported as a failure, and the text is refused from now on.
        font.reset();
        log.Warning("Não foi possivel criar fonte \"%s\".", description.faceName);
        return false;
    }
    return true;
}

bool GdiFont::drawText(int32_t x, int32_t y, uint32_t colour, const char* format, ...) {
    if (!device) {
        log.Warning("Tentativa de escrever com fonte gdi sem setar direct3d device.");
        return false;
    }
    // Without a font object (creation failed or never ran) the text is refused; creation
    // has already logged why.
    if (!font) return false;

    // The format is UTF-8 in our sources and Windows-1252 on screen, like the log's.
    const std::string codePageFormat = platform::utf8ToCp1252(format ? format : "");
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, codePageFormat.c_str(), args);  // cut to 255 characters
    va_end(args);

    if (!gfx::succeeded(font->begin())) {
        log.Warning("Não foi possivel iniciar escrita com a fonte gdi.");
        return false;
    }
    if (font->drawText(text, -1, x, y, colour) == 0) {
        log.Warning("Não foi possivel escrever com a fonte gdi.");
        font->end();  // closed anyway, so that the next text can open its own bracket
        return false;
    }
    if (!gfx::succeeded(font->end())) {
        log.Warning("Ocorreu um erro ao concluir ação com a fonte gdi.");
        return false;
    }
    return true;
}

void GdiFont::release() {
    font.reset();
}

void GdiFont::onDeviceReset() {
    if (!font) return;
    font->onResetDevice();
    font->onLostDevice();
}

}  // namespace kzt
