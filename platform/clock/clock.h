#pragma once
// Time sources of the frame timing: the monotonic high-resolution counter, and a fixed-step
// counter that makes headless runs repeatable.

#include <cstdint>

namespace platform {

// A counter of ticks and its rate, read like the high-resolution performance counter.
class Clock {
  public:
    virtual ~Clock() = default;
    // The current count of ticks.
    virtual int64_t counter() = 0;
    // Ticks per second (constant for the clock's lifetime, never 0).
    virtual int64_t frequency() const = 0;
};

// The system's monotonic clock, in nanoseconds.
class MonotonicClock final : public Clock {
  public:
    int64_t counter() override;
    int64_t frequency() const override { return 1000000000; }
};

// Every reading returns the previous one plus a set step, so a frame measured between two
// readings lasts exactly one step. The first reading is 0. Ticks are nanoseconds.
class FixedStepClock final : public Clock {
  public:
    // `stepSeconds` is rounded to whole nanoseconds, halves up; negative steps count as 0.
    explicit FixedStepClock(double stepSeconds);
    int64_t counter() override;
    int64_t frequency() const override { return 1000000000; }
    int64_t stepTicks() const { return step_; }

  private:
    int64_t step_;
    int64_t next_ = 0;
};

// The process-wide monotonic clock (the default time source of the graphics device).
MonotonicClock& monotonicClock();

// The processor time the calling thread has used, in nanoseconds: what a piece of work costs,
// whatever else the machine runs.
int64_t threadCpuNanoseconds();

}  // namespace platform
