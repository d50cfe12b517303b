// The SDL2 window: one resizable window with a renderer that shows the device's frames scaled
// to the window (keeping their aspect ratio, bars around them), and the event pump of the
// game's message loop. F11 and Alt+Enter switch between the window and the whole desktop.

#include "platform/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/input/key_codes.h"
#include "platform/window/window.h"
#include "platform/window/x11_window_loss.h"

namespace platform {
namespace {

// Sizes the screen can take; other requested sizes are kept only as the logical client size.
constexpr int32_t kMaxWindowSide = 16384;
// The cursor position reported while the pointer is outside the window.
constexpr int32_t kCursorOutside = -1;

int32_t mouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return -1;
    }
}

class SdlWindow final : public Window {
  public:
    SdlWindow(const WindowOptions& options, SDL_Window* window, SDL_Renderer* renderer)
        : Window(options.clientWidth, options.clientHeight, options.scaling),
          window_(window),
          renderer_(renderer),
          followClientSize_(options.windowWidth <= 0 || options.windowHeight <= 0),
          loss_(window) {}

    ~SdlWindow() override {
        // Without a connection there is nothing left to destroy, and SDL would wait for the
        // server's answers forever.
        if (loss_.connectionLost()) return;
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        // loss_ goes after this: destroying a window that is already gone raises errors too.
        // SDL's video stays up until the process ends: quitting and starting it again for
        // every window would load and unload its helper libraries each time.
    }

    SDL_Window* handle() const { return window_; }

    bool isHeadless() const override { return false; }

    void show() override {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }

    // A window destroyed from outside is a quit request, told once.
    bool pollEvent(WindowEvent* event) override {
        if (loss_.lost() && !lossTold_) {
            lossTold_ = true;
            *event = WindowEvent{};
            event->type = EventType::Quit;
            return true;
        }
        if (!posted_.empty()) {
            *event = posted_.front();
            posted_.pop_front();
            return true;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (translate(e, event)) return true;
        }
        return false;
    }

    bool waitEvent(WindowEvent* event, int32_t timeoutMs) override {
        if (pollEvent(event)) return true;
        SDL_Event e;
        while (SDL_WaitEventTimeout(&e, timeoutMs) != 0) {
            if (translate(e, event)) return true;
        }
        return false;
    }

    void postEvent(const WindowEvent& event) override { posted_.push_back(event); }

    void setClientSize(int32_t width, int32_t height) override {
        width_ = width;
        height_ = height;
        if (followClientSize_ && width > 0 && height > 0 && width <= kMaxWindowSide &&
            height <= kMaxWindowSide && !isFullscreen()) {
            SDL_SetWindowSize(window_, width, height);
            SDL_PumpEvents();
        }
    }

    // The renderer learns the new size from the window's events: gather them now (they stay
    // queued for the pump) so that the next frame is shown at the new size.
    void setFullscreen(bool fullscreen) override {
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_PumpEvents();
    }

    bool isFullscreen() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    // The position SDL keeps from the pointer's motion events over this window, relative or
    // absolute (tablets, remote desktops, warped pointers). While the pointer is over no part of
    // this window, a point outside the client area.
    bool cursorPosition(int32_t* x, int32_t* y) const override {
        if (SDL_GetMouseFocus() != window_) {
            *x = kCursorOutside;
            *y = kCursorOutside;
            return true;
        }
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        windowToClient(wx, wy, x, y);
        return true;
    }

    void windowSize(int32_t* width, int32_t* height) const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        *width = w;
        *height = h;
    }

    void messageBox(const char* caption, const char* text) override {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, window_) != 0) {
            std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
            std::fflush(stderr);
        }
    }

    void keepLastFrame(bool on) override {
        keep_ = on;
        if (!on) {
            shown_.clear();
            shownWidth_ = shownHeight_ = 0;
        }
    }

    bool lastFrame(std::vector<uint32_t>* pixels, uint32_t* width,
                   uint32_t* height) const override {
        if (shownWidth_ == 0 || shownHeight_ == 0) return false;
        *pixels = shown_;
        *width = shownWidth_;
        *height = shownHeight_;
        return true;
    }

    bool present(const gfx::FrameView& frame) override {
        if (loss_.lost()) return true;  // nothing left to show it in
        if (!frame.pixels || frame.width == 0 || frame.height == 0 || frame.pitch < frame.width)
            return false;
        if (!texture_ || textureWidth_ != frame.width || textureHeight_ != frame.height) {
            if (texture_) SDL_DestroyTexture(texture_);
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY,
                        scaling_ == ScaleMode::Linear ? "linear" : "nearest");
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  static_cast<int>(frame.width), static_cast<int>(frame.height));
            if (!texture_) return false;
            textureWidth_ = frame.width;
            textureHeight_ = frame.height;
        }
        if (SDL_UpdateTexture(texture_, nullptr, frame.pixels,
                              static_cast<int>(frame.pitch * sizeof(uint32_t))) != 0)
            return false;

        int outW = 0, outH = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0)
            return false;
        // The whole output, also when the window's size changed and its events are not in yet.
        SDL_RenderSetViewport(renderer_, nullptr);
        const PictureRect picture = pictureRect(outW, outH, frame.width, frame.height, scaling_);
        const SDL_Rect dst{picture.x, picture.y, picture.width, picture.height};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (SDL_RenderCopy(renderer_, texture_, nullptr, &dst) != 0) return false;
        if (keep_) {
            shown_.resize(static_cast<size_t>(outW) * static_cast<size_t>(outH));
            if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shown_.data(),
                                     outW * 4) == 0) {
                shownWidth_ = static_cast<uint32_t>(outW);
                shownHeight_ = static_cast<uint32_t>(outH);
            }
        }
        SDL_RenderPresent(renderer_);
        return true;
    }

  private:
    // F11, or Enter with Alt held: the window's own keys, never passed on as key events.
    static bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
        return key.keysym.scancode == SDL_SCANCODE_F11 ||
               ((key.keysym.scancode == SDL_SCANCODE_RETURN ||
                 key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
                (key.keysym.mod & KMOD_ALT) != 0);
    }

    bool translate(const SDL_Event& e, WindowEvent* out) {
        *out = WindowEvent{};
        switch (e.type) {
            case SDL_QUIT:
                out->type = EventType::Quit;
                return true;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out->type = EventType::Activate;
                    out->activation = 1;
                    return true;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out->type = EventType::Activate;
                    out->activation = 0;
                    return true;
                }
                return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (isFullscreenToggle(e.key)) {
                    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) setFullscreen(!isFullscreen());
                    return false;
                }
                out->type = EventType::Key;
                out->key = keyCodeFromScancode(e.key.keysym.scancode);
                out->down = e.type == SDL_KEYDOWN;
                return true;
            case SDL_MOUSEMOTION:
                out->type = EventType::MouseMove;
                windowToClient(e.motion.x, e.motion.y, &out->x, &out->y);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                out->button = mouseButtonIndex(e.button.button);
                if (out->button < 0) return false;
                out->type = EventType::MouseButton;
                out->down = e.type == SDL_MOUSEBUTTONDOWN;
                windowToClient(e.button.x, e.button.y, &out->x, &out->y);
                return true;
            default:
                return false;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool followClientSize_;  // the screen size follows the client size (no size was asked for)
    SDL_Texture* texture_ = nullptr;
    uint32_t textureWidth_ = 0, textureHeight_ = 0;
    std::deque<WindowEvent> posted_;
    bool keep_ = false;
    std::vector<uint32_t> shown_;
    uint32_t shownWidth_ = 0, shownHeight_ = 0;
    X11WindowLoss loss_;
    bool lossTold_ = false;
};

}  // namespace

std::unique_ptr<Window> Window::createSdl(const WindowOptions& options, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; those count as no
    // display unless asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        if (error) *error = "no display found (neither X11 nor Wayland could be opened)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const int w = options.clientWidth > 0 && options.clientWidth <= kMaxWindowSide
                      ? options.clientWidth
                      : 640;
    const int h = options.clientHeight > 0 && options.clientHeight <= kMaxWindowSide
                      ? options.clientHeight
                      : 480;
    const bool sized = options.windowWidth > 0 && options.windowWidth <= kMaxWindowSide &&
                       options.windowHeight > 0 && options.windowHeight <= kMaxWindowSide;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         sized ? options.windowWidth : w, sized ? options.windowHeight : h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        if (error) *error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The game draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    return std::make_unique<SdlWindow>(options, window, renderer);
}

SDL_Window* sdlWindowOf(Window* window) {
    auto* sdl = dynamic_cast<SdlWindow*>(window);
    return sdl ? sdl->handle() : nullptr;
}

}  // namespace platform
