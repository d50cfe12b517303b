// The input recorder: what it writes plays back through the scripted source as the samples it
// recorded; recordings are written safely.

#include "platform/input/recording_input.h"
#include "platform/files/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "tests/support/test_support.h"

namespace {

// A source whose next sample the test sets, as a live device would report it.
class LiveSource final : public platform::InputSource {
  public:
    // Raw state bytes, so a test can set bits other than kHeld, as a device might.
    uint8_t keys[256] = {};
    uint8_t buttons[4] = {};
    int32_t x = 0, y = 0;

    bool readKeyboard(uint8_t state[256]) override {
        std::copy(std::begin(keys), std::end(keys), state);
        return true;
    }
    bool readMouse(platform::MouseSample* sample) override {
        // Only the buttons are filled in; the sample's motion fields are left as they were.
        std::copy(std::begin(buttons), std::end(buttons), sample->buttons);
        return true;
    }
    bool cursorPosition(int32_t* cx, int32_t* cy) override {
        *cx = x;
        *cy = y;
        return true;
    }
};

// What the input devices take from one sample: held keys and buttons, the cursor, and the
// frame's duration.
struct Seen {
    // Keys and buttons keep only whether kHeld is set, so the other bits a live device reports
    // need not survive a recording.
    bool keys[256] = {};
    bool buttons[4] = {};
    int32_t x = 0, y = 0;
    float seconds = 0.0f;

    // seconds is compared exactly, so a recorded frame time must read back bit for bit.
    bool operator==(const Seen& other) const {
        return std::equal(std::begin(keys), std::end(keys), std::begin(other.keys)) &&
               std::equal(std::begin(buttons), std::end(buttons), std::begin(other.buttons)) &&
               x == other.x && y == other.y && seconds == other.seconds;
    }
};

Seen sample(platform::InputSource& source, float seconds) {
    Seen seen;
    uint8_t keys[256] = {};
    platform::MouseSample mouse;
    // beginSample must come before the reads; each call moves a recorder or a replay on by one
    // frame.
    source.beginSample();
    source.readKeyboard(keys);
    source.readMouse(&mouse);
    source.cursorPosition(&seen.x, &seen.y);
    for (int k = 0; k < 256; ++k) seen.keys[k] = (keys[k] & platform::kHeld) != 0;
    for (int b = 0; b < 4; ++b) seen.buttons[b] = (mouse.buttons[b] & platform::kHeld) != 0;
    seen.seconds = seconds;
    return seen;
}

TEST(InputRecording, PlaysBackAsTheSamplesItRecorded) {
    LiveSource live;
    platform::RecordingInputSource recorder(live);
    // Frame by frame: keys (digits, Escape, a high code; other bits beside the held one),
    // buttons, the cursor inside, outside and far outside the window, uneven frame times.
    const auto frames = std::vector<std::function<void()>>{
        [&] {},
        [&] {
            // 0x81 holds more than the held bit; only whether it is held is expected back.
            live.keys[platform::key::kSpace] = 0x81;
            live.keys[platform::key::k1] = platform::kHeld;
            live.x = 320;
            live.y = 240;
        },
        [&] {
            live.keys[platform::key::kEscape] = platform::kHeld;
            live.keys[255] = platform::kHeld;
            live.buttons[0] = platform::kHeld;
            live.buttons[3] = 0x90;
            live.x = -15;
        },
        [&] {
            // Space keeps a bit set but not kHeld, so it reads as released.
            live.keys[platform::key::kSpace] = 0x01;  // not held
            live.buttons[0] = 0;
            live.y = 5000;
        },
        [&] {
            live.keys[platform::key::kEscape] = 0;
            live.keys[platform::key::k1] = 0;
        },
    };
    // Uneven values, some with no short decimal form, check that the text keeps every bit of each
    // float.
    const float times[] = {0.0123456789f, 1.0f / 60.0f, 0.5f, 0.0f, 2.7182818f};
    std::vector<Seen> recorded;
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i]();
        recorded.push_back(sample(recorder, times[i]));
        // The frame time follows the sample and so attaches to the frame just sampled.
        recorder.recordFrameTime(times[i]);
    }
    EXPECT_EQ(recorder.frames(), 5);

    std::vector<platform::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(platform::parseInputScript(recorder.events(), "rec", &events, &error)) << error;
    // No window, so the cursor numbers replay unmapped, -15 and 5000 included.
    platform::ScriptedInputSource replay(events, nullptr);
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        float seconds = -1.0f;
        Seen seen = sample(replay, 0.0f);
        EXPECT_TRUE(replay.frameTime(&seconds));
        // The replayed duration replaces the 0 passed to sample, so the comparison covers the
        // recorded time.
        seen.seconds = seconds;
        EXPECT_TRUE(seen == recorded[i]);
    }
}

TEST(InputRecording, WritesOnlyWhatChanged) {
    LiveSource live;
    platform::RecordingInputSource recorder(live);
    live.keys[platform::key::kLeft] = platform::kHeld;
    // The first sample writes the held key at frame 0; the unchanged second sample writes nothing.
    sample(recorder, 0.0f);
    sample(recorder, 0.0f);
    live.keys[platform::key::kLeft] = 0;
    live.x = 7;
    sample(recorder, 0.0f);
    recorder.recordFrameTime(0.25f);
    // Each line is '<frame> <event>'; the cursor move writes both coordinates though only x
    // changed, and dt lands on the frame it was recorded after.
    EXPECT_EQ(recorder.events(), "0 key down 203\n2 key up 203\n2 mouse 7 0\n2 dt 0.25\n");
}

TEST(OutputFile, FilesAreReplacedWholeOrNotAtAll) {
    testing_support::TempDir dir;
    const std::string path = (dir / "rec.script").string();
    std::string error;
    ASSERT_TRUE(platform::writeOutputFile(path, "0 quit\n", &error)) << error;
    ASSERT_TRUE(platform::writeOutputFile(path, "1 quit\n", &error)) << error;
    // The second write replaces the first whole.
    EXPECT_EQ(testing_support::readFile(path), "1 quit\n");

    const std::string missing = (dir / "no" / "rec.script").string();
    EXPECT_FALSE(platform::writeOutputFile(missing, "0 quit\n", &error));
    // rfind at position 0 checks that the message starts with the path and 'cannot create: '.
    EXPECT_EQ(error.rfind(missing + ": cannot create: ", 0), 0u) << error;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

}  // namespace
