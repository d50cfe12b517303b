/*
 * Turns SIGINT and SIGTERM into a process-wide atomic flag: the constructor clears the flag and
 * installs a handler that only sets it, saving the previous actions, requested() polls it, and the
 * destructor puts the saved actions back. The flag and the saved actions are single globals shared
 * by every instance, which is why only one object may live at a time.
 */
#include "platform/process/quit_signals.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace platform {

namespace {

// Written by the signal handler, so it lives outside any object; lock-free, hence safe to set
// from a handler.
std::atomic<bool> quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
struct sigaction previousActions[std::size(kQuitSignals)];

extern "C" void onQuitSignal(int) {
    // Relaxed ordering is enough: the flag guards no other data, and readers only need to see it
    // become true.
    quitRequested.store(true, std::memory_order_relaxed);
}

}  // namespace

QuitSignals::QuitSignals() {
    quitRequested.store(false, std::memory_order_relaxed);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR, so the rest of the program need not handle that.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
        sigaction(kQuitSignals[i], &action, &previousActions[i]);
    }
}

QuitSignals::~QuitSignals() {
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
        sigaction(kQuitSignals[i], &previousActions[i], nullptr);
    }
}

bool QuitSignals::requested() const {
    return quitRequested.load(std::memory_order_relaxed);
}

}  // namespace platform
