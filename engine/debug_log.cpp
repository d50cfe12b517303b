#include "engine/debug_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/files/cp1252.h"
#include "platform/files/paths.h"

namespace kzt {

namespace {

// The shared log stream; none while the log is closed.
std::FILE* logFile = nullptr;
// Where the next log is opened; empty for the working directory. A function's static, because
// it may be set before the static objects of this file are built.
std::string& logDirectory() {
    static std::string directory;
    return directory;
}

// Whether standard error has been told that the log cannot be written: it is told once per
// process, and the program goes on without its log.
bool writeFailureTold = false;

void tellWriteFailure(const char* what, int errorNumber) {
    if (writeFailureTold) return;
    writeFailureTold = true;
    std::fprintf(stderr, "debug.log: %s: %s; going on without the log\n", what,
                 std::strerror(errorNumber));
}

constexpr int kMessageBufferSize = 256;  // a message holds at most 255 characters
constexpr int kBoxInnerWidth = 38;       // characters between the bars of the banner box

// Local time as "Sat Dec 05 17:59:34 2026" (24 characters, day zero-padded).
std::string timestamp() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", kDays[local.tm_wday],
                  kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

// Formats the caller's message (its format converted from our UTF-8 sources to
// Windows-1252; the arguments' bytes pass unchanged) and writes one CR LF line.
void writeLine(const char* prefix, const char* format, va_list args) {
    if (logFile == nullptr) return;
    const std::string codePageFormat = platform::utf8ToCp1252(format);
    char message[kMessageBufferSize];
    std::vsnprintf(message, sizeof message, codePageFormat.c_str(), args);
    std::fputs(prefix, logFile);
    std::fputs(message, logFile);
    std::fputs("\r\n", logFile);
    if (std::fflush(logFile) != 0 || std::ferror(logFile) != 0) {
        tellWriteFailure("cannot write", errno);
    }
}

// A banner line " |<text centred in 38 characters>|"; `text` is ASCII.
std::string boxLine(const std::string& text) {
    const int left = (kBoxInnerWidth - static_cast<int>(text.size())) / 2;
    const int right = kBoxInnerWidth - static_cast<int>(text.size()) - left;
    return " |" + std::string(left, ' ') + text + std::string(right, ' ') + "|";
}

std::FILE* openLogFile() {
    if (logDirectory().empty()) return platform::openFile(".\\debug.log", "w");
    return std::fopen((logDirectory() + "/debug.log").c_str(), "w");
}

}  // namespace

void setLogDirectory(std::string directory) {
    logDirectory() = std::move(directory);
}

DebugLog::DebugLog() {
    if (logFile != nullptr) return;
    logFile = openLogFile();
    if (logFile == nullptr) {
        tellWriteFailure("cannot create", errno);
        return;
    }

    const std::string now = timestamp();
    Write("==================================================");
    Write(" Debug.log criado em: %s.", now.c_str());
    Write("%s", "");
    Write("  -------------------------------------- ");
    Write(" |    KZT DirectX Library versão 1.0    |");
    Write("%s", boxLine("Shellcast engine for Linux").c_str());
    Write("%s", boxLine("written by the Shellcast team").c_str());
    Write("%s", boxLine("software renderer, SDL2 window").c_str());
    Write("  -------------------------------------- ");
    Write("%s", "");
    std::fflush(logFile);
}

DebugLog::~DebugLog() {
    if (logFile == nullptr) return;
    const std::string now = timestamp();
    Write("%s", "");
    Write(" Debug.log encerrado em: %s.", now.c_str());
    Write("==================================================");
    std::fflush(logFile);
    std::fclose(logFile);
    logFile = nullptr;
}

void LogWriter::Write(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    writeLine("> ", format, args);
    va_end(args);
}

void LogWriter::Warning(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    writeLine(">WARNING: ", format, args);
    va_end(args);
}

void LogWriter::Error(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    writeLine(">ERRO: ", format, args);
    va_end(args);
}

bool LogWriter::isOpen() {
    return logFile != nullptr;
}

}  // namespace kzt
