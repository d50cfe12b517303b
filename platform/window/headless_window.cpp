// The window without a display: events come only from postEvent (and show's activation),
// frames are kept in memory and optionally passed on, message boxes go to standard error.

#include <cstdio>
#include <deque>
#include <memory>

#include "platform/window/window.h"

namespace platform {
namespace {

// Events sit in an in-memory queue and are read in the order they were posted; sizes and the
// fullscreen flag are only stored, never acted on.
class HeadlessWindow final : public Window {
  public:
    // The client size and scaling go to the base class; the window size is kept apart so
    // windowSize can report a simulated window. A null sink is allowed.
    HeadlessWindow(const WindowOptions& options, gfx::Presenter* sink)
        : Window(options.clientWidth, options.clientHeight, options.scaling),
          sink_(sink),
          windowWidth_(options.windowWidth),
          windowHeight_(options.windowHeight) {}

    bool isHeadless() const override { return true; }

    // Showing a new window activates it, as on a desktop.
    void show() override {
        // Only the first call queues the activation; later calls add nothing.
        if (shown_) return;
        shown_ = true;
        WindowEvent activate;
        activate.type = EventType::Activate;
        activate.activation = 1;
        events_.push_back(activate);
    }

    bool pollEvent(WindowEvent* event) override {
        if (events_.empty()) return false;
        *event = events_.front();
        events_.pop_front();
        return true;
    }

    // Only postEvent adds events, and nothing else can post while the caller waits: no wait.
    bool waitEvent(WindowEvent* event, int32_t /*timeoutMs*/) override { return pollEvent(event); }

    void postEvent(const WindowEvent& event) override { events_.push_back(event); }

    void setClientSize(int32_t width, int32_t height) override {
        width_ = width;
        height_ = height;
    }
    void setFullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }
    bool isFullscreen() const override { return fullscreen_; }

    // There is no pointer, so the outputs are left untouched and false tells the caller so.
    bool cursorPosition(int32_t*, int32_t*) const override { return false; }

    // The simulated size, or the client size when none was given.
    void windowSize(int32_t* width, int32_t* height) const override {
        // Both sides must be positive; a window size of 800 x 0 reports the client size instead.
        const bool simulated = windowWidth_ > 0 && windowHeight_ > 0;
        *width = simulated ? windowWidth_ : width_;
        *height = simulated ? windowHeight_ : height_;
    }

    void messageBox(const char* caption, const char* text) override {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        std::fflush(stderr);
    }

    // Turning keeping off frees the stored copy, so lastFrame reports false until keeping is
    // turned on and a frame is presented again.
    void keepLastFrame(bool on) override {
        keep_ = on;
        if (!on) {
            frame_.clear();
            frameWidth_ = frameHeight_ = 0;
        }
    }

    bool lastFrame(std::vector<uint32_t>* pixels, uint32_t* width,
                   uint32_t* height) const override {
        if (frameWidth_ == 0 || frameHeight_ == 0) return false;
        *pixels = frame_;
        *width = frameWidth_;
        *height = frameHeight_;
        return true;
    }

    bool present(const gfx::FrameView& frame) override {
        // Pitch counts pixels, not bytes, since rows are stepped through as uint32_t pointers.
        if (!frame.pixels || frame.width == 0 || frame.height == 0 || frame.pitch < frame.width)
            return false;
        // The copy is taken before the sink sees the frame, so it is kept even when the sink
        // fails; without a sink the present counts as done.
        if (keep_) keep(frame);
        return sink_ ? sink_->present(frame) : true;
    }

  private:
    void keep(const gfx::FrameView& frame) {
        // Rows are packed without the pitch's padding: width 3, pitch 4 and height 2 keep 6
        // values.
        frame_.resize(static_cast<size_t>(frame.width) * frame.height);
        for (uint32_t y = 0; y < frame.height; ++y) {
            const uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.pitch;
            std::copy(row, row + frame.width,
                      frame_.begin() + static_cast<size_t>(y) * frame.width);
        }
        frameWidth_ = frame.width;
        frameHeight_ = frame.height;
    }

    gfx::Presenter* sink_;
    int32_t windowWidth_, windowHeight_;
    std::deque<WindowEvent> events_;
    bool shown_ = false;
    bool fullscreen_ = false;
    bool keep_ = false;
    std::vector<uint32_t> frame_;
    uint32_t frameWidth_ = 0, frameHeight_ = 0;
};

}  // namespace

std::unique_ptr<Window> Window::createHeadless(const WindowOptions& options, gfx::Presenter* sink) {
    return std::make_unique<HeadlessWindow>(options, sink);
}

}  // namespace platform
