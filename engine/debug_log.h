#pragma once
// The engine's log file ".\debug.log": one file shared by every DebugLog object of the
// process, opened by the first object constructed and closed by the first one destroyed.

namespace kzt {

class DebugLog {
  public:
    DebugLog();
    virtual ~DebugLog();

    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // "> message": progress and successful steps.
    void Write(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // ">WARNING: message": failures the caller survives.
    void Warning(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // ">ERRO: message": failures that end a start-up step or the device.
    void Error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // True while the shared log file is open.
    static bool isOpen();
};

}  // namespace kzt
