#pragma once
// What the command-line options add around the game itself: the fixed-step clock, the
// scripted input, the recording of the input, the seed, screenshots, the frame limit, a simulated
// device loss, and the mask and state dumps at exit. With no options, none of it changes anything.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "game/match.h"
#include "game/run_options.h"
#include "game/world.h"
#include "platform/clock/clock.h"
#include "platform/input/recording_input.h"
#include "platform/input/scripted_input.h"
#include "platform/window/window.h"

namespace shellcast {

// The screen position of the map's top-left pixel.
struct View {
    float x = 0.0f;
    float y = 0.0f;
};

class RunHarness {
  public:
    explicit RunHarness(RunOptions options) : options_(std::move(options)) {}
    RunHarness(const RunHarness&) = delete;
    RunHarness& operator=(const RunHarness&) = delete;

    const RunOptions& options() const { return options_; }

    // The largest input script read.
    static constexpr uintmax_t kMaxInputScriptBytes = uintmax_t{64} << 20;

    // Reads and checks the input script of the options (a regular file of at most
    // kMaxInputScriptBytes); false with `error` naming the file and line when it cannot be used.
    bool loadInput(std::string* error);
    // The seed of the random numbers: the option's, else the input script's, else the current
    // time in seconds; fixed by the first call.
    int64_t seed();
    // Gives the graphics device the fixed-step clock when the run asks for one.
    void useClock(kzt::GraphicsDevice& graphics);
    // Gives the input devices the scripted source when the run has a script, and puts the
    // recorder in front of the source when the run records.
    void useInput(kzt::InputDevices& input, platform::Window* window);
    // The duration of the frame whose input was just sampled: the script's when it sets one,
    // else the device's measure. Recorded when the run records.
    float frameTime(const kzt::GraphicsDevice& graphics);

    // Around every frame of the message loop. afterFrame is true once the frame limit is
    // reached: the game then quits as if Escape were pressed.
    void beforeFrame(kzt::GraphicsDevice& graphics, platform::Window& window);
    bool afterFrame(platform::Window& window);
    // The number of the frame being run, from 0.
    int64_t frame() const { return framesRun_; }
    // True once a screenshot could not be written (reported on standard error then).
    bool outputFailed() const { return outputFailed_; }

    // The dumps the options ask for, written after the loop; false (reported on standard
    // error) when one could not be written.
    bool writeExitDumps(const World& world, const View& view, const Match* match) const;
    // The recording the options ask for, written after the loop: the seed, the input of
    // every frame and its duration, and a quit after the last frame. False (reported on
    // standard error) when it could not be written.
    bool writeRecording() const;

  private:
    RunOptions options_;
    std::vector<platform::ScriptEvent> scriptEvents_;
    std::unique_ptr<platform::ScriptedInputSource> scriptedInput_;
    std::unique_ptr<platform::InputSource> liveInput_;  // the window's source, when recorded
    std::unique_ptr<platform::RecordingInputSource> recorder_;
    int64_t seed_ = -1;  // -1 until seed() fixes it
    std::unique_ptr<platform::FixedStepClock> fixedClock_;
    int64_t framesRun_ = 0;
    bool screenshotSeriesFailed_ = false;
    bool outputFailed_ = false;
};

// The collision mask as a binary PGM (ground black, free space white).
std::string maskPgm(const Battlefield& battlefield);
// Players, shot, wind, view, strength and the match (null outside one) as a JSON object.
std::string stateJson(const World& world, const View& view, const Match* match);

}  // namespace shellcast
