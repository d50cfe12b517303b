#include "platform/window/window.h"

#include <cstdio>

namespace platform {

void Window::clientSize(uint32_t* width, uint32_t* height) const {
    if (width) *width = width_ > 0 ? static_cast<uint32_t>(width_) : 0;
    if (height) *height = height_ > 0 ? static_cast<uint32_t>(height_) : 0;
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
