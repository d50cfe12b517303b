// The 36-byte settings file on arbitrary content. The reader only knows "config.cfg" in the
// working directory, so run this target in a scratch directory (run_all.sh does).

#include <cstdint>
#include <cstdio>

#include "engine/config_record.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepLogSmall();
    std::FILE* file = std::fopen("config.cfg", "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    kzt::ConfigRecord record{};
    kzt::DisplayRequest request{false, 640, 480, 0};
    kzt::readConfigFile(record, request);
    std::remove("config.cfg");
    return 0;
}
