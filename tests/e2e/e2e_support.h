#pragma once
// Running the real game binary for the end-to-end tests: a private working directory with its
// own Data (the build's default data or variants made in code), the run itself with a time
// limit, and readers for what a run leaves behind (debug.log, screenshots, the mask and state
// dumps).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/common/canvas.h"
#include "tools/common/package_writer.h"

namespace e2e {

// The members of a package, read with the engine's own reader; fails the current test when
// the reader refuses the file.
std::vector<tools::PackageMember> readPackageMembers(const std::filesystem::path& path);

// The default data of this build tree (read once).
const std::vector<tools::PackageMember>& defaultGfxMembers();
const std::vector<tools::PackageMember>& defaultMapMembers();
const std::vector<tools::PackageMember>& defaultSfxMembers();
// `members` without the one called `name` (names compared without A-Z case).
std::vector<tools::PackageMember> withoutMember(std::vector<tools::PackageMember> members,
                                                std::string_view name);
// The bytes of the member called `name`; empty when there is none.
std::string memberBytes(const std::vector<tools::PackageMember>& members, std::string_view name);

// The game's collision mask at start: "mask.raw" of the default map, 1280x768, 0 = ground.
const std::string& defaultMask();
constexpr int kMapWidth = 1280;
constexpr int kMapHeight = 768;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The outcome of one run of the game.
struct RunResult {
    int status = -1;  // exit code; 128 + signal when killed; -1 when it could not start
    bool timedOut = false;
    std::string out, err;
};

// A signal sent to a running program once `ready()` (polled while it runs) is true.
struct SignalWhen {
    int signal = 0;
    std::function<bool()> ready;
};

// A working directory for one run: Data/gfx.kpf, Data/sfx.kpf and Data/Mapas/Mapa Teste.map
// copied from the build (or replaced), and a place for scripts, screenshots and dumps.
class GameDir {
  public:
    GameDir();
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

    void writeGfx(const std::vector<tools::PackageMember>& members);
    void writeMap(const std::vector<tools::PackageMember>& members);
    void writeMapBytes(std::string_view bytes);
    void removeMap();
    void writeSfx(const std::vector<tools::PackageMember>& members);
    void removeSfx();
    void writeFile(const std::string& name, std::string_view bytes);

    // Runs the game with `--data <this directory>` followed by `args`; `signalWhen` (null:
    // none) interrupts it.
    RunResult run(const std::vector<std::string>& args,
                  const SignalWhen* signalWhen = nullptr) const;
    // debug.log as UTF-8 lines without their CR LF ends.
    std::vector<std::string> logLines() const;

  private:
    testing_support::TempDir dir_;
};

// The usual options of a deterministic headless run.
std::vector<std::string> headlessArgs(int frames, int seed);

// Runs the binary with `args` in the current directory, killing it after `timeoutSeconds`;
// `signalWhen` (null: none) interrupts it.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     int timeoutSeconds, const SignalWhen* signalWhen = nullptr);

// A screenshot (PNG) decoded; fails the current test and returns an empty picture otherwise.
tools::Canvas readPng(const std::filesystem::path& path);
// The file name that --screenshot-every gives the picture of `frame`.
std::string screenshotName(int frame);

// A binary PGM (P5, 8 bits); fails the current test and returns nothing otherwise.
struct Pgm {
    int width = 0, height = 0;
    std::string pixels;
    uint8_t at(int x, int y) const {
        return static_cast<uint8_t>(pixels[static_cast<size_t>(y) * width + x]);
    }
};
Pgm readPgm(const std::filesystem::path& path);

// Just enough JSON for the state dump.
class Json {
  public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    // Parses a whole document; false with `error` naming the offset and the problem.
    static bool parse(std::string_view text, Json* out, std::string* error);

    Type type() const { return type_; }
    bool has(std::string_view key) const;
    // The member or element; a null value when missing.
    const Json& operator[](std::string_view key) const;
    const Json& operator[](size_t index) const;
    size_t size() const;
    double number() const { return number_; }
    const std::string& string() const { return string_; }

  private:
    friend class JsonParser;
    Type type_ = Type::Null;
    double number_ = 0.0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_;
};
// Reads and parses a JSON file; fails the current test and returns null otherwise.
Json readJson(const std::filesystem::path& path);

// Lines of a log matched in order: each pattern (an ECMAScript regular expression matched
// against the whole line) must match a line after the line that matched the one before.
// Returns an empty string on success, otherwise the first pattern not found.
std::string findInOrder(const std::vector<std::string>& lines,
                        const std::vector<std::string>& patterns);
// True when some line matches the pattern whole.
bool hasLine(const std::vector<std::string>& lines, const std::string& pattern);
// `text` with the characters that mean something in a regular expression escaped.
std::string literal(std::string_view text);

}  // namespace e2e
