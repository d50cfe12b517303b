// The package reader on arbitrary files: open, look every member up by name and read it.
// Besides memory errors, traps when an accepted index points outside the file or a read
// returns anything but the member's size or 0.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/package_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepLogSmall();
    const auto path = fuzz::writeScratchFile("input.kpf", fuzz::asText(data, size));
    kzt::PackageFile reader;
    if (!reader.open(path.c_str(), "")) return 0;
    for (int32_t i = 0; i < reader.count(); ++i) {
        const kzt::PackageEntry& entry = reader.entry(i);
        if (entry.size < 0 || entry.offset < 0 ||
            static_cast<uint64_t>(entry.offset) + static_cast<uint64_t>(entry.size) > size) {
            __builtin_trap();
        }
        // Names are looked up as C strings; one holding a zero byte cannot be found.
        if (entry.name.find('\0') == std::string::npos) {
            const int32_t found = reader.findIndex(entry.name.c_str(), false);
            if (found < 0 || found > i) __builtin_trap();
        }
        uint8_t* buffer = nullptr;
        const int32_t read = reader.readData(i, &buffer, true);
        std::free(buffer);
        if (read != 0 && read != entry.size) __builtin_trap();
    }
    reader.close();
    return 0;
}
