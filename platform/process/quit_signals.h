#pragma once
// Interrupt (SIGINT) and termination (SIGTERM) requests turned into a flag a loop polls, so a
// program can finish its step and shut down in order instead of ending at once.

namespace platform {

// While the object lives, SIGINT and SIGTERM only set the flag requested() reads; the
// previous actions come back when it is destroyed. The first signal also restores the
// default action, so a second one ends the process at once. One object at a time.
class QuitSignals {
  public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // True once SIGINT or SIGTERM arrived since construction.
    bool requested() const;
};

}  // namespace platform
