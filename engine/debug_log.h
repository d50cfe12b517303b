#pragma once
// The engine's log file ".\debug.log": one file shared by the whole process. DebugLog objects
// own it: the first one constructed opens it, the first one destroyed closes it. LogWriter
// only writes into it while it is open, so the engine's modules can keep a constant writer of
// their own without opening a file during static initialisation.

#include <string>

namespace kzt {

// The directory the log file is opened in from now on; empty (the default) is the working
// directory.
void setLogDirectory(std::string directory);

class LogWriter {
  public:
    constexpr LogWriter() = default;

    // "> message": progress and successful steps.
    void Write(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // ">WARNING: message": failures the caller survives.
    void Warning(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // ">ERRO: message": failures that end a start-up step or the device.
    void Error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // True while the shared log file is open.
    static bool isOpen();
};

class DebugLog : public LogWriter {
  public:
    DebugLog();
    virtual ~DebugLog();

    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
};

}  // namespace kzt
