// kpf's list, verify and extract commands, run in-process on an arbitrary package; extract
// writes into a directory that is emptied after each run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/fuzz/fuzz_support.h"
#include "tools/kpf/kpf_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepLogSmall();
    const std::string package = fuzz::writeScratchFile("input.kpf", fuzz::asText(data, size));
    const std::filesystem::path output = fuzz::scratchDirectory() / "out";
    const int listed = kpf::list(package);
    const int verified = kpf::verify(package);
    kpf::extract(package, {}, output.string());
    // A package that list refuses is refused by verify too.
    if (listed != 0 && verified == 0) __builtin_trap();
    std::error_code ignored;
    std::filesystem::remove_all(output, ignored);
    return 0;
}
