#include "platform/clock/clock.h"

#include <cmath>
#include <ctime>

namespace platform {

namespace {

int64_t nanosecondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

int64_t MonotonicClock::counter() {
    return nanosecondsOf(CLOCK_MONOTONIC);
}

// Steps are capped at a million seconds so the tick count cannot overflow in practice.
FixedStepClock::FixedStepClock(double stepSeconds)
    : step_(stepSeconds > 0 ? std::llround(std::fmin(stepSeconds, 1e6) * 1e9) : 0) {}

int64_t FixedStepClock::counter() {
    const int64_t reading = next_;
    next_ += step_;
    return reading;
}

MonotonicClock& monotonicClock() {
    static MonotonicClock clock;
    return clock;
}

int64_t threadCpuNanoseconds() {
    return nanosecondsOf(CLOCK_THREAD_CPUTIME_ID);
}

}  // namespace platform
