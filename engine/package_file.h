#pragma once
// Reader of the engine's package files ("[KZTPKGFILE]"): one file holding many named members.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kzt {

// A name as packages compare member names: A-Z lower-cased, every other byte kept.
std::string foldName(std::string name);

// One member of an open package, as read from its index.
struct PackageEntry {
    std::string name;  // lower-cased (A-Z only)
    int32_t size;      // bytes of data, as stored
    int32_t offset;    // file offset of the data, worked out from the index
};

class PackageFile {
  public:
    PackageFile() = default;
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Opens directory + fileName (no separator inserted; "Data\\" + "gfx.kpf"), reads and
    // checks header and index. True on success; on failure the reader stays closed.
    bool open(const char* fileName, const char* directory);
    // Whether a successful open() writes the package's statistics to the log (it does unless
    // told otherwise; failures are always logged).
    void setLogOpening(bool log) { logOpening_ = log; }
    // Closes an open reader (true); false and nothing done when it is not open.
    bool close();
    // Index of the member called `name` (A-Z folded), lowest index first; -1 when missing.
    int32_t findIndex(const char* name, bool logIfMissing);
    // Reads member `index` whole. With *buffer null a buffer of the member's size is
    // allocated with std::malloc and stored there (the caller frees it with std::free);
    // otherwise the bytes go into the caller's buffer. Returns the size, or 0 on failure.
    int32_t readData(int32_t index, uint8_t** buffer, bool logErrors);

    bool isOpen() const { return isOpen_; }
    int32_t count() const { return count_; }
    // The path as built by the last open(), used in every message: kept after a failed open
    // (so callers can name the file), empty after close().
    const std::string& path() const { return path_; }
    const PackageEntry& entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

  private:
    // Release whatever open() built and return false; failHeader and failCrc log their
    // warning first.
    bool failOpen();
    bool failHeader();
    bool failCrc();

    std::FILE* file_ = nullptr;
    bool isOpen_ = false;
    bool logOpening_ = true;
    std::string path_;
    int32_t count_ = 0;
    std::vector<PackageEntry> entries_;
};

}  // namespace kzt
