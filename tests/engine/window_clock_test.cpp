// The headless window (events, client size, frames kept in memory, the message box on standard
// error) and the two clocks.

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace {

using platform::EventType;
using platform::WindowEvent;

// Calls pollEvent until it returns false, so the vector holds every pending event in the order the
// window hands them out, and the queue is left empty.
std::vector<WindowEvent> drain(platform::Window& window) {
    std::vector<WindowEvent> events;
    WindowEvent e;
    while (window.pollEvent(&e)) events.push_back(e);
    return events;
}

TEST(HeadlessWindow, ShowActivatesOnceAndPostedEventsComeInOrder) {
    auto window = platform::Window::createHeadless(platform::WindowOptions{});
    EXPECT_TRUE(window->isHeadless());
    // A fresh headless window has nothing queued before show.
    EXPECT_TRUE(drain(*window).empty());
    window->show();
    // The second show adds nothing: a single Activate with activation 1 comes out, followed by the
    // posted events in posting order and then the Quit from postQuit.
    window->show();
    WindowEvent deactivate;
    deactivate.type = EventType::Activate;
    deactivate.activation = 0;
    window->postEvent(deactivate);
    window->postQuit();
    const auto events = drain(*window);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, EventType::Activate);
    EXPECT_EQ(events[0].activation, 1);
    EXPECT_EQ(events[1].type, EventType::Activate);
    EXPECT_EQ(events[1].activation, 0);
    EXPECT_EQ(events[2].type, EventType::Quit);
}

TEST(HeadlessWindow, ClientSizeReportsNonsenseSizesAsZero) {
    auto window = platform::Window::createHeadless(platform::WindowOptions{});
    uint32_t w = 1, h = 1;
    window->clientSize(&w, &h);
    // Default WindowOptions give a 640x480 client area.
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    // A zero width and a negative height both read back as 0.
    window->setClientSize(0, -5);
    window->clientSize(&w, &h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    // A width of 100000 is not clamped.
    window->setClientSize(100000, 600);
    window->clientSize(&w, &h);
    EXPECT_EQ(w, 100000u);
    EXPECT_EQ(h, 600u);
}

// A presenter that counts what reaches it.
class CountingPresenter : public gfx::Presenter {
  public:
    // Counts the present calls that reach this presenter.
    int frames = 0;
    void clientSize(uint32_t* w, uint32_t* h) const override { *w = *h = 0; }
    bool present(const gfx::FrameView&) override {
        ++frames;
        return true;
    }
};

TEST(HeadlessWindow, KeepsTheLastFrameAndPassesItOn) {
    CountingPresenter sink;
    auto window = platform::Window::createHeadless(platform::WindowOptions{}, &sink);
    window->keepLastFrame(true);
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    // Nothing has been presented yet, so lastFrame returns false even though keeping is on.
    EXPECT_FALSE(window->lastFrame(&pixels, &w, &h));

    // A 3x2 frame inside rows of 4 pixels: the padding must not be copied.
    const uint32_t buffer[8] = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xBEEF};
    // The fields are pixels, width 3, height 2 and pitch 4. lastFrame copies 3 pixels from each
    // 4-pixel row, skipping 0xDEAD and 0xBEEF.
    EXPECT_TRUE(window->present(gfx::FrameView{buffer, 3, 2, 4}));
    ASSERT_TRUE(window->lastFrame(&pixels, &w, &h));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sink.frames, 1);

    // A null pixel pointer, or a pitch of 3 below the width of 4, is refused before the sink sees
    // it, so the count stays at 1.
    EXPECT_FALSE(window->present(gfx::FrameView{nullptr, 3, 2, 4}));
    EXPECT_FALSE(window->present(gfx::FrameView{buffer, 4, 2, 3}));  // pitch below width
    EXPECT_EQ(sink.frames, 1);
}

// Keeping a copy costs a copy per frame: only while asked for, and dropped when no longer.
TEST(HeadlessWindow, KeepsFramesOnlyWhileAskedTo) {
    CountingPresenter sink;
    auto window = platform::Window::createHeadless(platform::WindowOptions{}, &sink);
    const uint32_t buffer[4] = {1, 2, 3, 4};
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(window->present(gfx::FrameView{buffer, 2, 2, 2}));
    // With keeping off, the frame still reaches the sink but no copy is stored.
    EXPECT_FALSE(window->lastFrame(&pixels, &w, &h));
    EXPECT_EQ(sink.frames, 1);

    window->keepLastFrame(true);
    EXPECT_TRUE(window->present(gfx::FrameView{buffer, 2, 2, 2}));
    ASSERT_TRUE(window->lastFrame(&pixels, &w, &h));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{1, 2, 3, 4}));

    window->keepLastFrame(false);
    // Turning keeping off drops the stored copy at once, before any new frame arrives.
    EXPECT_FALSE(window->lastFrame(&pixels, &w, &h));
    EXPECT_TRUE(window->present(gfx::FrameView{buffer, 2, 2, 2}));
    EXPECT_FALSE(window->lastFrame(&pixels, &w, &h));
    // All three frames reached the sink, whatever the keeping setting was.
    EXPECT_EQ(sink.frames, 3);
}

TEST(HeadlessWindow, MessageBoxGoesToStandardError) {
    auto window = platform::Window::createHeadless(platform::WindowOptions{});
    testing::internal::CaptureStderr();
    window->messageBox("Erro", "linha 1\nlinha 2");
    platform::showMessageBox(nullptr, "Aviso", "sem janela");
    // Each box is written as "title: text" plus a newline. Newlines inside the text pass through
    // unchanged, and a null window takes the same path.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Erro: linha 1\nlinha 2\nAviso: sem janela\n");
}

TEST(Clocks, FixedStepAdvancesOneStepPerReading) {
    platform::FixedStepClock clock(1.0 / 60.0);
    // The counter ticks in nanoseconds, 1e9 per second.
    EXPECT_EQ(clock.frequency(), 1000000000);
    EXPECT_EQ(clock.stepTicks(), 16666667);  // rounded to the nearest nanosecond
    // Each reading returns the current count and then advances it by one step: 0, then 16666667,
    // then 33333334.
    EXPECT_EQ(clock.counter(), 0);
    EXPECT_EQ(clock.counter(), 16666667);
    EXPECT_EQ(clock.counter(), 33333334);
    EXPECT_EQ(platform::FixedStepClock(-1.0).stepTicks(), 0);
    // A negative step becomes 0 ticks, and 1e300 seconds is capped at 1e6 seconds, that is 1e15
    // ns.
    EXPECT_EQ(platform::FixedStepClock(1e300).stepTicks(), 1000000LL * 1000000000LL);
}

TEST(Clocks, MonotonicNeverGoesBack) {
    platform::MonotonicClock clock;
    int64_t last = clock.counter();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = clock.counter();
        // Consecutive readings may be equal but never smaller.
        EXPECT_GE(now, last);
        last = now;
    }
}

}  // namespace
