#include "engine/config_record.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/debug_log.h"
#include "platform/files/paths.h"

// The record is copied from the file as it is: the file and the machine are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace kzt {

namespace {

constexpr LogWriter log;

constexpr const char* kConfigFileName = "config.cfg";
constexpr const char kMagic[] = "[KZTCFGFileV10]";  // 15 characters and the zero byte
constexpr size_t kMagicSize = 16;

void setDefaults(ConfigRecord& record) {
    record.width = 640;
    record.height = 480;
    record.bpp = 0;
    record.reserved0 = 0;
    record.fullscreen = 0;
    record.reserved1 = 0;
    std::memset(record.reserved2, 1, sizeof record.reserved2);
    record.reserved3 = 0;
}

void warnInvalid() {
    log.Warning("Erro ao ler arquivo de configurações \"%s\". Arquivo inválido.", kConfigFileName);
}

}  // namespace

void readConfigFile(ConfigRecord& record, DisplayRequest& request) {
    setDefaults(record);

    std::FILE* file = platform::openFile(kConfigFileName, "rb");
    if (file == nullptr) return;  // no settings file: the game's values stand

    // The magic is compared as a zero-terminated string; the extra byte keeps the comparison
    // inside the buffer when the file's 16 bytes carry no terminator.
    char magic[kMagicSize + 1] = {};
    const size_t magicRead = std::fread(magic, 1, kMagicSize, file);
    if (magicRead != kMagicSize || std::strcmp(magic, kMagic) != 0) {
        warnInvalid();
        std::fclose(file);
        return;
    }

    // A file that ends early keeps the defaults for the bytes it lacks.
    unsigned char bytes[sizeof(ConfigRecord)];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    if (std::ferror(file)) {
        warnInvalid();
        std::fclose(file);
        return;
    }
    std::memcpy(&record, bytes, got);

    if (record.fullscreen != 0) {
        request.fullscreen = true;
        request.bpp = record.bpp;
    } else {
        request.fullscreen = false;
        request.bpp = 0;
    }
    request.width = record.width;
    request.height = record.height;
    std::fclose(file);
}

}  // namespace kzt
