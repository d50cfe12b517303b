#include "engine/package_file.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/debug_log.h"
#include "platform/files/paths.h"

// Integers are read straight from the file: the file and the machine are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace kzt {

namespace {

constexpr LogWriter log;

constexpr char kMagic[] = "[KZTPKGFILE]";
constexpr size_t kMagicSize = 12;
constexpr int8_t kVersion = 100;  // version 1.0
constexpr int64_t kHeaderSize = 19;
constexpr int64_t kMinRecordSize = 5;  // size and name length, with an empty name
constexpr int kMaxNameLength = 127;

// Reads one little-endian value; false when the file ends first.
template <typename T>
bool readValue(std::FILE* file, T& value) {
    return std::fread(&value, sizeof value, 1, file) == 1;
}

// Length of the file in bytes, or -1 when it cannot be found; leaves the position at the start.
int64_t fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const int64_t length = ftello(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

}  // namespace

std::string foldName(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

PackageFile::~PackageFile() {
    close();
}

bool PackageFile::open(const char* fileName, const char* directory) {
    // Reopening an open reader first releases the package it holds.
    close();

    path_ = std::string(directory != nullptr ? directory : "") +
            std::string(fileName != nullptr ? fileName : "");
    file_ = platform::openFile(path_, "rb");
    if (file_ == nullptr) {
        log.Warning("Não foi possivel abrir arquivo de pacotes %s.", path_.c_str());
        return failOpen();
    }
    const int64_t length = fileLength(file_);

    char magic[kMagicSize + 1] = {};
    const size_t magicRead = std::fread(magic, 1, kMagicSize, file_);
    if (magicRead != kMagicSize || std::memcmp(magic, kMagic, kMagicSize) != 0) {
        log.Warning("Arquivo %s não reconhecido como KZT Package File. %s", path_.c_str(), magic);
        return failOpen();
    }

    int8_t version = 0;
    if (!readValue(file_, version)) return failHeader();
    if (version != kVersion) {
        log.Warning("Versão de pacote incompactivel, necessita versão 1.0, encontrado %d.",
                    version);
        return failOpen();
    }

    int32_t count = 0;
    if (!readValue(file_, count) || count <= 0) return failHeader();
    // Every index record takes at least five bytes after the header, so a count that cannot
    // fit in the file is refused before anything is allocated for it.
    if (length < 0 || count > (length - kHeaderSize) / kMinRecordSize) return failHeader();

    uint16_t dataOffset = 0;
    if (!readValue(file_, dataOffset)) return failHeader();

    try {
        entries_.reserve(static_cast<size_t>(count));
        // The running offset is kept in 64 bits so that no sum of sizes can wrap around and
        // pass the length check with members lying outside the file.
        int64_t offset = dataOffset;
        for (int32_t i = 0; i < count; ++i) {
            int32_t size = 0;
            int8_t nameLength = 0;
            if (!readValue(file_, size) || !readValue(file_, nameLength)) return failHeader();
            if (size < 0 || nameLength < 0 || nameLength > kMaxNameLength) return failHeader();
            std::string name(static_cast<size_t>(nameLength), '\0');
            if (nameLength > 0 && std::fread(name.data(), 1, name.size(), file_) != name.size()) {
                return failHeader();
            }
            name = foldName(std::move(name));
            if (offset > INT32_MAX) return failCrc();
            entries_.push_back(PackageEntry{std::move(name), size, static_cast<int32_t>(offset)});
            offset += size;
        }
        if (offset != length) return failCrc();
    } catch (const std::bad_alloc&) {
        log.Warning("Memória insuficiente para criar lista de pacote.");
        return failOpen();
    }

    std::fseek(file_, 0, SEEK_SET);
    count_ = count;
    isOpen_ = true;
    if (logOpening_) {
        log.Write("Arquivo de pacote %s aberto com sucesso.", path_.c_str());
        log.Write("----Estatísticas do Pacote lido----");
        log.Write(" Versão: %d ", version);
        log.Write(" Numero de arquivos no pacote: %d ", count_);
        log.Write("%s", "");
    }
    return true;
}

bool PackageFile::failHeader() {
    log.Warning("Erro ao ler hearder de KZT Package File %s.", path_.c_str());
    return failOpen();
}

bool PackageFile::failCrc() {
    log.Warning("Erro de CRC lendo pacote %s.", path_.c_str());
    return failOpen();
}

// Releases the file and the index. The path stays, so that callers can still name the
// package they failed to open in their own messages.
bool PackageFile::failOpen() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    isOpen_ = false;
    count_ = 0;
    entries_.clear();
    entries_.shrink_to_fit();
    return false;
}

bool PackageFile::close() {
    if (!isOpen_) return false;
    failOpen();
    path_.clear();
    return true;
}

int32_t PackageFile::findIndex(const char* name, bool logIfMissing) {
    const char* query = name != nullptr ? name : "";
    if (!isOpen_) {
        log.Warning("Tentando ler %s em pacote não aberto ou inexistente.", query);
        return -1;
    }
    const std::string folded = foldName(query);
    for (int32_t i = 0; i < count_; ++i) {
        if (entries_[static_cast<size_t>(i)].name == folded) return i;
    }
    if (logIfMissing) {
        log.Warning("Arquivo %s não encontrado no pacote %s.", folded.c_str(), path_.c_str());
    }
    return -1;
}

int32_t PackageFile::readData(int32_t index, uint8_t** buffer, bool logErrors) {
    if (index < 0 || index >= count_) return 0;
    if (!isOpen_ || file_ == nullptr || buffer == nullptr) return 0;
    const PackageEntry& member = entries_[static_cast<size_t>(index)];

    auto readError = [&]() {
        if (logErrors) {
            log.Warning("Erro ao ler dados referentes ao índice %d do pacote %s.", index,
                        path_.c_str());
        }
        return 0;
    };
    // An empty member has no block to read: it is reported like a failed read, so callers
    // treat it as missing.
    if (member.size == 0) return readError();

    const bool allocated = *buffer == nullptr;
    if (allocated) {
        *buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(member.size)));
        if (*buffer == nullptr) {
            if (logErrors) {
                log.Warning("Memória insuficiente para carregar dados do pacote %s.",
                            path_.c_str());
            }
            return 0;
        }
    }
    const bool whole = std::fseek(file_, member.offset, SEEK_SET) == 0 &&
                       std::fread(*buffer, static_cast<size_t>(member.size), 1, file_) == 1;
    if (!whole) {
        readError();
        if (allocated) {
            std::free(*buffer);
            *buffer = nullptr;
        }
        return 0;
    }
    return member.size;
}

}  // namespace kzt
