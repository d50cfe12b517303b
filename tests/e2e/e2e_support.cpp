/*
 * Supports the end-to-end tests, which run the game binary as a child process. GameDir builds a
 * data directory holding copies of the shipped packages, which tests may overwrite or remove. It
 * then runs the game on that directory through runProgram and reads back its debug.log. Package
 * members are read once into function-local statics and are compared by folded name. Output files
 * are read back with small readers for PNG, binary PGM and JSON. Log lines are matched whole
 * against regular expressions, and literal() escapes plain text for use in them.
 */
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

#include "engine/package_file.h"
#include "platform/files/cp1252.h"
#include "tests/support/package_members.h"
#include "tools/common/image_io.h"

namespace e2e {

namespace fs = std::filesystem;

std::vector<tools::PackageMember> readPackageMembers(const fs::path& path) {
    std::vector<tools::PackageMember> members;
    for (auto& [name, bytes] : testing_support::readPackageMembers(path)) {
        members.push_back({std::move(name), std::move(bytes)});
    }
    return members;
}

const std::vector<tools::PackageMember>& defaultGfxMembers() {
    // Read on the first call only; every later call in the test process returns the same vector.
    static const auto members = readPackageMembers(fs::path(SHELLCAST_DATA_DIR) / "gfx.kpf");
    return members;
}

const std::vector<tools::PackageMember>& defaultMapMembers() {
    static const auto members =
        readPackageMembers(fs::path(SHELLCAST_DATA_DIR) / "Mapas" / "Mapa Teste.map");
    return members;
}

const std::vector<tools::PackageMember>& defaultSfxMembers() {
    static const auto members = readPackageMembers(fs::path(SHELLCAST_DATA_DIR) / "sfx.kpf");
    return members;
}

// Works on its own copy, so shared vectors such as defaultGfxMembers() stay untouched. Every
// member whose folded name equals the folded `name` is dropped, duplicates included.
std::vector<tools::PackageMember> withoutMember(std::vector<tools::PackageMember> members,
                                                std::string_view name) {
    const std::string key = kzt::foldName(std::string(name));
    std::erase_if(members,
                  [&](const tools::PackageMember& m) { return kzt::foldName(m.name) == key; });
    return members;
}

// Returns the first member whose folded name matches. An empty string means either that no member
// matched or that the member is empty.
std::string memberBytes(const std::vector<tools::PackageMember>& members, std::string_view name) {
    const std::string key = kzt::foldName(std::string(name));
    for (const auto& m : members) {
        if (kzt::foldName(m.name) == key) return m.bytes;
    }
    return {};
}

const std::string& defaultMask() {
    static const std::string mask = memberBytes(defaultMapMembers(), "mask.raw");
    return mask;
}

// Lays out Data/, Data/gfx.kpf, Data/sfx.kpf and Data/Mapas/Mapa Teste.map, so a test starts from
// the shipped data and changes only what it needs.
GameDir::GameDir() {
    fs::create_directories(dir_ / "Data" / "Mapas");
    fs::copy_file(fs::path(SHELLCAST_DATA_DIR) / "gfx.kpf", dir_ / "Data" / "gfx.kpf");
    fs::copy_file(fs::path(SHELLCAST_DATA_DIR) / "sfx.kpf", dir_ / "Data" / "sfx.kpf");
    fs::copy_file(fs::path(SHELLCAST_DATA_DIR) / "Mapas" / "Mapa Teste.map",
                  dir_ / "Data" / "Mapas" / "Mapa Teste.map");
}

void GameDir::writeGfx(const std::vector<tools::PackageMember>& members) {
    std::string error;
    // ASSERT_TRUE in a void function records a fatal failure and returns from this function only;
    // the calling test keeps running unless it checks for fatal failures.
    ASSERT_TRUE(tools::writePackage((dir_ / "Data" / "gfx.kpf").string(), members, &error))
        << error;
}

void GameDir::writeMap(const std::vector<tools::PackageMember>& members) {
    std::string error;
    ASSERT_TRUE(
        tools::writePackage((dir_ / "Data" / "Mapas" / "Mapa Teste.map").string(), members, &error))
        << error;
}

void GameDir::writeSfx(const std::vector<tools::PackageMember>& members) {
    std::string error;
    ASSERT_TRUE(tools::writePackage((dir_ / "Data" / "sfx.kpf").string(), members, &error))
        << error;
}

void GameDir::removeSfx() {
    fs::remove(dir_ / "Data" / "sfx.kpf");
}

void GameDir::writeMapBytes(std::string_view bytes) {
    testing_support::writeFile(dir_ / "Data" / "Mapas" / "Mapa Teste.map", bytes);
}

void GameDir::removeMap() {
    fs::remove(dir_ / "Data" / "Mapas" / "Mapa Teste.map");
}

void GameDir::writeFile(const std::string& name, std::string_view bytes) {
    testing_support::writeFile(dir_ / name, bytes);
}

// The game gets the data directory first, then the test's own arguments, with a 300-second limit.
RunResult GameDir::run(const std::vector<std::string>& args, const SignalWhen* signalWhen) const {
    std::vector<std::string> all{"--data", path().string()};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(SHELLCAST_PATH, all, 300, signalWhen);
}

// Lines end in "\r\n". A last line without one is still taken, and a trailing "\r\n" adds no empty
// line, so "a\r\nb\r\n" gives {"a", "b"}. Each line is converted from CP1252 to UTF-8, so patterns
// can be written in UTF-8.
std::vector<std::string> GameDir::logLines() const {
    const std::string all = testing_support::readFile(dir_ / "debug.log");
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find("\r\n", pos);
        if (end == std::string::npos) end = all.size();
        lines.push_back(platform::cp1252ToUtf8(all.substr(pos, end - pos)));
        // When no "\r\n" was found, end is the size and pos moves past it, which ends the loop.
        pos = end + 2;
    }
    return lines;
}

std::vector<std::string> headlessArgs(int frames, int seed) {
    return {"--headless", "--fixed-frame-time", "0.0166667", "--frames", std::to_string(frames),
            "--seed",     std::to_string(seed)};
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     int timeoutSeconds, const SignalWhen* signalWhen) {
    testing_support::TempDir capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    // The pointers point into `program` and `args`, which outlive the execv in the child.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    RunResult result;
    const pid_t pid = ::fork();
    if (pid < 0) return result;
    // In the child, stdin reads /dev/null and stdout/stderr go to files in `capture`. Exit status
    // 127 means the files could not be opened or the program could not be executed.
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int raw = 0;
    bool signalled = false;
    // Polls every 5 ms instead of blocking, so the signal can be sent as soon as signalWhen is
    // ready and the deadline can be checked.
    for (;;) {
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (done < 0) return result;
        if (signalWhen != nullptr && !signalled && signalWhen->ready()) {
            ::kill(pid, signalWhen->signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    // A death by signal is reported as 128 plus the signal number, so a SIGTERM gives 128 +
    // SIGTERM.
    if (WIFSIGNALED(raw)) result.status = 128 + WTERMSIG(raw);
    result.out = testing_support::readFile(outPath);
    result.err = testing_support::readFile(errPath);
    return result;
}

// Reading or decoding failures add a non-fatal test failure and return an empty Canvas, so the
// test can keep comparing.
tools::Canvas readPng(const fs::path& path) {
    std::string bytes, error;
    tools::Canvas canvas;
    if (!tools::readFileBytes(path.string(), &bytes, &error)) {
        ADD_FAILURE() << error;
        return {};
    }
    if (!tools::decodeImage(bytes, &canvas, &error)) {
        ADD_FAILURE() << path << ": " << error;
        return {};
    }
    return canvas;
}

std::string screenshotName(int frame) {
    char name[32];
    // Pads the frame number to six digits, so frame 10 becomes "frame000010.png".
    std::snprintf(name, sizeof name, "frame%06d.png", frame);
    return name;
}

Pgm readPgm(const fs::path& path) {
    const std::string bytes = testing_support::readFile(path);
    Pgm pgm;
    // "P5" width height maxval, separated by single whitespace, then the pixels.
    size_t pos = 0;
    auto word = [&]() {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        const size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        return bytes.substr(start, pos - start);
    };
    const std::string magic = word();
    const std::string w = word(), h = word(), maxval = word();
    // After maxval, pos rests on the whitespace that ends it. If that is the end of the file,
    // there is no separator and no pixels.
    if (magic != "P5" || maxval != "255" || pos >= bytes.size()) {
        ADD_FAILURE() << path << " is not an 8-bit binary PGM";
        return {};
    }
    ++pos;  // the single whitespace before the pixels
    pgm.width = std::atoi(w.c_str());
    pgm.height = std::atoi(h.c_str());
    const size_t count = static_cast<size_t>(pgm.width) * static_cast<size_t>(pgm.height);
    // The pixel count must match exactly. "P5 2 3 255\n" needs 6 bytes after the newline; one byte
    // more or less is a failure.
    if (pgm.width <= 0 || pgm.height <= 0 || bytes.size() - pos != count) {
        ADD_FAILURE() << path << ": " << bytes.size() - pos << " pixel bytes for " << w << "x" << h;
        return {};
    }
    pgm.pixels = bytes.substr(pos);
    return pgm;
}

// ---- JSON ----

class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    // Whitespace may follow the value, but anything else left over fails with "trailing text". The
    // offset reported is where parsing stopped.
    bool document(Json* out, std::string* error) {
        if (!value(out, 0) || (skip(), pos_ != text_.size())) {
            *error = "offset " + std::to_string(pos_) + ": " +
                     (problem_.empty() ? "trailing text" : problem_);
            return false;
        }
        return true;
    }

  private:
    void skip() {
        while (pos_ < text_.size() && std::strchr(" \t\r\n", text_[pos_]) != nullptr) ++pos_;
    }
    bool fail(const char* what) {
        problem_ = what;
        return false;
    }
    bool take(char c) {
        skip();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    bool stringValue(std::string* out) {
        if (!take('"')) return fail("expected a string");
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\\') {
                if (pos_ >= text_.size()) return fail("unfinished escape");
                const char e = text_[pos_++];
                if (e == 'u') {
                    if (pos_ + 4 > text_.size()) return fail("short \\u escape");
                    const unsigned code = static_cast<unsigned>(
                        std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16));
                    pos_ += 4;
                    if (code >= 0x80) return fail("\\u escape beyond ASCII");
                    c = static_cast<char>(code);
                } else {
                    const char* from = "\"\\/bfnrt";
                    const char* to = "\"\\/\b\f\n\r\t";
                    const char* at = std::strchr(from, e);
                    if (at == nullptr) return fail("unknown escape");
                    c = to[at - from];
                }
            }
            out->push_back(c);
        }
        if (pos_ >= text_.size()) return fail("unterminated string");
        ++pos_;
        return true;
    }

    // Recursive descent; each array or object level adds 1 to depth, and a value nested more than
    // 32 levels deep is refused.
    bool value(Json* out, int depth) {
        if (depth > 32) return fail("nested too deeply");
        skip();
        if (pos_ >= text_.size()) return fail("unexpected end");
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            out->type_ = Json::Type::Object;
            if (take('}')) return true;
            do {
                std::string key;
                Json member;
                skip();
                if (!stringValue(&key)) return false;
                if (!take(':')) return fail("expected ':'");
                if (!value(&member, depth + 1)) return false;
                // Members keep their order, and duplicate keys are all kept; lookups find the
                // first one.
                out->members_.emplace_back(std::move(key), std::move(member));
            } while (take(','));
            return take('}') || fail("expected '}'");
        }
        if (c == '[') {
            ++pos_;
            out->type_ = Json::Type::Array;
            if (take(']')) return true;
            do {
                Json item;
                if (!value(&item, depth + 1)) return false;
                out->items_.push_back(std::move(item));
            } while (take(','));
            return take(']') || fail("expected ']'");
        }
        if (c == '"') {
            out->type_ = Json::Type::String;
            return stringValue(&out->string_);
        }
        if (word("true") || word("false")) {
            out->type_ = Json::Type::Bool;
            out->number_ = text_[pos_ - 2] == 'u' ? 1.0 : 0.0;  // "true" ends in "ue"
            return true;
        }
        // A null leaves `out` as it was built: a fresh Json, or the reset one from Json::parse.
        if (word("null")) return true;
        // strtod works on a copy of at most 64 characters, so it reads whatever number form strtod
        // accepts within them.
        const std::string rest(text_.substr(pos_, 64));
        char* end = nullptr;
        const double number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return fail("expected a value");
        pos_ += static_cast<size_t>(end - rest.c_str());
        out->type_ = Json::Type::Number;
        out->number_ = number;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string problem_;
};

bool Json::parse(std::string_view text, Json* out, std::string* error) {
    *out = Json{};
    return JsonParser(text).document(out, error);
}

bool Json::has(std::string_view key) const {
    for (const auto& [k, v] : members_) {
        if (k == key) return true;
    }
    return false;
}

// A missing key gives a shared empty Json instead of failing, so chains such as
// state["players"][0]["name"] need no checks along the way.
const Json& Json::operator[](std::string_view key) const {
    static const Json none;
    for (const auto& [k, v] : members_) {
        if (k == key) return v;
    }
    return none;
}

const Json& Json::operator[](size_t index) const {
    static const Json none;
    return index < items_.size() ? items_[index] : none;
}

// Anything that is not an array counts its members, which is 0 for scalars.
size_t Json::size() const {
    return type_ == Type::Array ? items_.size() : members_.size();
}

Json readJson(const fs::path& path) {
    const std::string text = testing_support::readFile(path);
    Json json;
    std::string error;
    // An empty text is reported as missing or empty rather than given to the parser.
    if (text.empty()) {
        ADD_FAILURE() << path << " is missing or empty";
    } else if (!Json::parse(text, &json, &error)) {
        ADD_FAILURE() << path << ": " << error;
    }
    return json;
}

// ---- logs ----

std::string findInOrder(const std::vector<std::string>& lines,
                        const std::vector<std::string>& patterns) {
    // Each pattern must match a whole line after the line matched by the pattern before it. The
    // first pattern not found is returned, or an empty string when all are found. With lines {B,
    // A} and patterns {A, B}, A matches the second line, nothing is left for B, and "B" is
    // returned.
    size_t next = 0;
    for (const std::string& pattern : patterns) {
        const std::regex re(pattern);
        while (next < lines.size() && !std::regex_match(lines[next], re)) ++next;
        if (next == lines.size()) return pattern;
        ++next;
    }
    return {};
}

bool hasLine(const std::vector<std::string>& lines, const std::string& pattern) {
    const std::regex re(pattern);
    for (const std::string& line : lines) {
        // regex_match needs the whole line to match, so a pattern for part of a line must add
        // ".*".
        if (std::regex_match(line, re)) return true;
    }
    return false;
}

std::string literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each regex metacharacter gets a backslash, so "a.map" becomes "a\.map" and matches only
        // itself.
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace e2e
