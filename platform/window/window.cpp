/*
 * Derives the client size the device sees, and the mapping of window points to client pixels, from
 * the stored size and scaling plus the backend's windowSize. Message boxes go to a window or,
 * without one, to standard error.
 */
#include "platform/window/window.h"

#include <cstdio>

namespace platform {

void Window::clientSize(uint32_t* width, uint32_t* height) const {
    // A stored width or height of 0 or less comes out as 0, so a stored width of -5 reads back as
    // 0.
    if (width) *width = width_ > 0 ? static_cast<uint32_t>(width_) : 0;
    if (height) *height = height_ > 0 ? static_cast<uint32_t>(height_) : 0;
}

PictureRect Window::pictureInWindow() const {
    int32_t w = 0, h = 0;
    windowSize(&w, &h);
    uint32_t clientWidth = 0, clientHeight = 0;
    clientSize(&clientWidth, &clientHeight);
    return pictureRect(w, h, clientWidth, clientHeight, scaling_);
}

void Window::windowToClient(int32_t wx, int32_t wy, int32_t* x, int32_t* y) const {
    uint32_t clientWidth = 0, clientHeight = 0;
    clientSize(&clientWidth, &clientHeight);
    windowToFrame(wx, wy, pictureInWindow(), clientWidth, clientHeight, x, y);
}

void showMessageBox(Window* owner, const char* caption, const char* text) {
    if (owner) {
        owner->messageBox(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}

}  // namespace platform
