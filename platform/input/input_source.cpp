/*
 * Supplies the engine's input samples, either from SDL or from nothing. SdlInputSource reads SDL's
 * current keyboard, mouse and controller state, so beginSample must pump events before the reads
 * of an update. Scancodes become DirectInput key codes through keyCodeFromScancode, and controller
 * axes become -1000..1000 through scaleControllerAxis. IdleInputSource answers every read with
 * zeros. The factories choose by window: idle for a headless window, and SDL only for an SDL
 * window.
 */
#include "platform/input/input_source.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/input/key_codes.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Keeps the base defaults, so it never reports a controller.
class IdleInputSource final : public InputSource {
  public:
    bool readKeyboard(uint8_t state[256]) override {
        std::memset(state, 0, 256);
        return true;
    }
    bool readMouse(MouseSample* sample) override {
        *sample = MouseSample{};
        return true;
    }
    bool cursorPosition(int32_t* x, int32_t* y) override {
        *x = 0;
        *y = 0;
        return true;
    }
};

// Keyboard, mouse and first game controller of an SDL window.
class SdlInputSource final : public InputSource {
  public:
    explicit SdlInputSource(Window* window) : window_(window) {}

    ~SdlInputSource() override {
        if (controller_) SDL_GameControllerClose(controller_);
        // The controller subsystem stays up until the process ends, like the video.
    }

    // Gathers pending events so the state reads below are current; the events stay queued
    // for the window's pump.
    void beginSample() override { SDL_PumpEvents(); }

    // An open controller is kept. A failed subsystem start leaves controllerInit_ false, so the
    // next call tries again. Otherwise the joystick indices are scanned, and the first one SDL
    // recognises as a game controller and manages to open is kept.
    bool openController() override {
        if (controller_) return true;
        if (!controllerInit_) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
            controllerInit_ = true;
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            controller_ = SDL_GameControllerOpen(i);
            if (controller_) return true;
        }
        return false;
    }

    // Drops motion gathered while the window was in the background.
    void reacquire() override { SDL_GetRelativeMouseState(nullptr, nullptr); }

    // Scancodes without a DirectInput code (0) are dropped. Where several scancodes share a code,
    // such as backslash and the non-US hash key, holding any one of them marks the code held.
    bool readKeyboard(uint8_t state[256]) override {
        std::memset(state, 0, 256);
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (!keys) return false;
        for (int sc = 0; sc < count; ++sc) {
            if (!keys[sc]) continue;
            const uint8_t code = keyCodeFromScancode(sc);
            if (code != 0) state[code] = kHeld;
        }
        // Alt+Enter switches the window to full screen and back; the game does not see it.
        if ((SDL_GetModState() & KMOD_ALT) != 0) {
            state[key::kReturn] = 0;
            state[key::kNumpadEnter] = 0;
        }
        return true;
    }

    // SDL gives the motion gathered since its previous relative read, and reacquire also makes
    // that read. dz is never set, and only the first extra button is read.
    bool readMouse(MouseSample* sample) override {
        *sample = MouseSample{};
        int dx = 0, dy = 0;
        SDL_GetRelativeMouseState(&dx, &dy);
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        sample->dx = dx;
        sample->dy = dy;
        sample->buttons[0] = (buttons & SDL_BUTTON_LMASK) ? kHeld : 0;
        sample->buttons[1] = (buttons & SDL_BUTTON_RMASK) ? kHeld : 0;
        sample->buttons[2] = (buttons & SDL_BUTTON_MMASK) ? kHeld : 0;
        sample->buttons[3] = (buttons & SDL_BUTTON_X1MASK) ? kHeld : 0;
        return true;
    }

    bool cursorPosition(int32_t* x, int32_t* y) override { return window_->cursorPosition(x, y); }

    // Returns false with a zeroed sample when no controller is open or it was unplugged. SDL
    // triggers only go 0..32767, so z and rz stay within 0..1000; the b < 128 bound keeps indices
    // inside buttons.
    bool readController(ControllerSample* sample) override {
        *sample = ControllerSample{};
        if (!controller_ || !SDL_GameControllerGetAttached(controller_)) return false;
        const auto axis = [this](SDL_GameControllerAxis a) {
            return scaleControllerAxis(SDL_GameControllerGetAxis(controller_, a));
        };
        sample->x = axis(SDL_CONTROLLER_AXIS_LEFTX);
        sample->y = axis(SDL_CONTROLLER_AXIS_LEFTY);
        sample->z = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        sample->rx = axis(SDL_CONTROLLER_AXIS_RIGHTX);
        sample->ry = axis(SDL_CONTROLLER_AXIS_RIGHTY);
        sample->rz = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 128; ++b) {
            if (SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)))
                sample->buttons[b] = kHeld;
        }
        return true;
    }

  private:
    Window* window_;
    SDL_GameController* controller_ = nullptr;
    bool controllerInit_ = false;
};

}  // namespace

// Multiplies in 64 bits and truncates toward zero: 32767 gives 1000, 16384 gives 500, and -32768
// gives -1000 once truncated, with the clamp holding the range either way.
int32_t scaleControllerAxis(int32_t sdlValue) {
    const int64_t scaled = int64_t{sdlValue} * 1000 / 32767;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, -1000, 1000));
}

std::unique_ptr<InputSource> createSdlInputSource(Window* window) {
    if (!sdlWindowOf(window)) return nullptr;
    return std::make_unique<SdlInputSource>(window);
}

std::unique_ptr<InputSource> createIdleInputSource() {
    return std::make_unique<IdleInputSource>();
}

// A null window gives null, and so does a non-headless window that is not an SDL window, through
// createSdlInputSource.
std::unique_ptr<InputSource> createInputSourceFor(Window* window) {
    if (!window) return nullptr;
    if (window->isHeadless()) return createIdleInputSource();
    return createSdlInputSource(window);
}

}  // namespace platform
