/*
 * Polls an input source once per frame and turns what it reports into held and newly pressed
 * states for keys and mouse buttons, relative mouse motion, a cursor scaled from window client
 * pixels to logical screen units, and a -1/0/1 controller direction. Init picks the source: the
 * one handed to UseSource, or else one created for the window and owned here. Keyboard and mouse
 * must open; the controller is optional. Update samples, works out presses, scales the cursor and
 * reads the controller, in that order, and the query methods only read the arrays it fills.
 * SetScreenSize reads the client size only once Init has stored a window.
 */
#include "engine/input_devices.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/debug_log.h"
#include "platform/input/input_source.h"
#include "platform/window/window.h"

namespace kzt {

namespace {

constexpr LogWriter log;

// 1 when the sample's axis is at an end of its range, -1 at the other, 0 anywhere between.
int32_t axisDirection(int32_t value) {
    if (value == -1000) return -1;
    if (value == 1000) return 1;
    return 0;
}

// Truncation toward zero, clamped into the integer range.
int32_t truncateToInt(float value) {
    // Only NaN differs from itself; it has no integer to truncate to, so it maps to 0.
    if (value != value) return 0;
    // 2147483648.0f is exactly 2^31; values at or past either end cannot be cast without overflow,
    // so they are clamped instead.
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

// Screen and client sizes start equal, so until SetScreenSize reads the window the cursor maps one
// to one.
InputDevices::InputDevices()
    : mouseX(0),
      mouseY(0),
      window(nullptr),
      keyState{},
      keyPressed{},
      keyPrevious{},
      mouseState{},
      mousePressed{},
      mousePrevious{},
      joystickPresent(false),
      screenWidth(640),
      screenHeight(480),
      clientWidth(640),
      clientHeight(480),
      mouseDX(0),
      mouseDY(0),
      joystickX(0),
      joystickY(0),
      joystickButtons{},
      source(nullptr),
      givenSource(nullptr) {}

InputDevices::~InputDevices() = default;

void InputDevices::UseSource(platform::InputSource* newSource) {
    // Read only by the next Init; the source in use is not swapped here.
    givenSource = newSource;
}

bool InputDevices::Init(platform::Window* window_, InstanceHandle /*instance*/) {
    window = window_;
    // Clearing source before resetting ownSource keeps it from pointing at a source that an
    // earlier Init created and that is destroyed here.
    source = nullptr;
    ownSource.reset();
    joystickPresent = false;

    platform::InputSource* candidate = givenSource;
    if (!candidate) {
        ownSource = platform::createInputSourceFor(window);
        candidate = ownSource.get();
    }
    // Init leaves source null on every failure, so Update then holds no keys and reads no cursor.
    if (!candidate) {
        log.Warning("Erro ao criar dispositivo DirectInput.");
        return false;
    }
    if (!candidate->openKeyboard()) {
        log.Warning("Erro ao criar device de teclado para DirectInput.");
        return false;
    }
    if (!candidate->openMouse()) {
        log.Warning("Erro ao criar device do mouse para DirectInput.");
        return false;
    }
    // Set only once both keyboard and mouse have opened.
    source = candidate;

    // A missing controller is not a failure; Update just skips updateController.
    joystickPresent = source->openController();
    if (joystickPresent)
        log.Write("Encontrado dispositivo de Joystick no sistema.");
    else
        log.Write("Joystick não encontrado no sistema.");

    mouseX = mouseY = mouseDX = mouseDY = joystickX = joystickY = 0;
    std::memset(keyState, 0, 128);
    std::memset(joystickButtons, 0, sizeof joystickButtons);
    log.Write("DirectInput iniciado com sucesso.");
    return true;
}

void InputDevices::SetScreenSize(int32_t width, int32_t height) {
    screenWidth = width;
    screenHeight = height;
    if (window) {
        uint32_t w = 0, h = 0;
        window->clientSize(&w, &h);
        clientWidth = static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX));
        clientHeight = static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX));
    }
}

void InputDevices::Update() {
    // Sampling comes first because updatePresses reads the button bytes it writes and
    // mouseDX/mouseDY copy its relative motion.
    sampleKeyboardAndMouse();
    updatePresses();
    mouseDX = mouseState.x;
    mouseDY = mouseState.y;
    updateCursor();
    if (joystickPresent) updateController();
}

void InputDevices::sampleKeyboardAndMouse() {
    // Without a source (Init failed) nothing is held.
    platform::MouseSample mouse;
    if (source) {
        source->beginSample();
        source->readKeyboard(keyState);
        source->readMouse(&mouse);
    } else {
        std::memset(keyState, 0, sizeof keyState);
    }
    // dx, dy and dz are motion since the last sample, not positions.
    mouseState.x = mouse.dx;
    mouseState.y = mouse.dy;
    mouseState.z = mouse.dz;
    std::memcpy(mouseState.buttons, mouse.buttons, sizeof mouseState.buttons);
}

void InputDevices::updatePresses() {
    // A reported press is cleared by the next update, which does not sample that key, so a
    // release and a new press between those two updates go unseen.
    for (int k = 0; k < 256; ++k) {
        if (keyPressed[k] == 1) {
            keyPressed[k] = 0;
            continue;
        }
        // keyPrevious keeps the last state compared here. Example: a key held now but not in that
        // stored state gives keyPressed 1 for exactly one update.
        if ((keyState[k] & platform::kHeld) && !(keyPrevious[k] & platform::kHeld))
            keyPressed[k] = 1;
        keyPrevious[k] = keyState[k];
    }
    for (int b = 0; b < 4; ++b) {
        if (mousePressed[b] == 1) {
            mousePressed[b] = 0;
            continue;
        }
        const bool held = (mouseState.buttons[b] & platform::kHeld) != 0;
        // mousePrevious stores 0 or 1 rather than the raw button byte.
        if (held && mousePrevious[b] == 0) mousePressed[b] = 1;
        mousePrevious[b] = held ? 1 : 0;
    }
}

void InputDevices::updateCursor() {
    // The cursor in logical screen units, bounded above by the screen size only.
    int32_t cx = 0, cy = 0;
    // When the source gives no position, mouseX and mouseY keep their values from the last update.
    if (!source || !source->cursorPosition(&cx, &cy)) return;
    // Ratio first, then the product, in single precision. A client size of 0 (no window yet)
    // maps one to one rather than dividing by zero.
    const float sx = clientWidth > 0 ? static_cast<float>(screenWidth) / clientWidth : 1.0f;
    const float sy = clientHeight > 0 ? static_cast<float>(screenHeight) / clientHeight : 1.0f;
    mouseX = truncateToInt(sx * static_cast<float>(cx));
    mouseY = truncateToInt(sy * static_cast<float>(cy));
    if (mouseX > screenWidth) mouseX = screenWidth;
    if (mouseY > screenHeight) mouseY = screenHeight;
}

void InputDevices::updateController() {
    platform::ControllerSample pad;
    // A failed read falls back to a value-initialised sample instead of keeping last frame's
    // values.
    if (!source->readController(&pad)) pad = platform::ControllerSample{};
    joystickX = axisDirection(pad.x);
    joystickY = axisDirection(pad.y);
    // Controller buttons are stored as 0 or 1, unlike keys, whose query returns the kHeld bits.
    for (int i = 0; i < 128; ++i) joystickButtons[i] = (pad.buttons[i] & platform::kHeld) ? 1 : 0;
}

void InputDevices::Reacquire() {
    if (source) source->reacquire();
}

uint8_t InputDevices::IsKeyDown(int32_t key) const {
    if (key < 0 || key > 255) return 0;
    // The index range was checked above, so keyState is read only inside its 256 entries.
    return keyState[key] & platform::kHeld;
}

uint8_t InputDevices::IsKeyPressed(int32_t key) const {
    if (key < 0 || key > 255) return 0;
    return keyPressed[key];
}

uint8_t InputDevices::IsMouseButtonDown(int32_t button) const {
    if (button < 0 || button > 3) return 0;
    return mouseState.buttons[button] & platform::kHeld;
}

uint8_t InputDevices::IsMouseButtonPressed(int32_t button) const {
    if (button < 0 || button > 3) return 0;
    return mousePressed[button];
}

uint8_t InputDevices::GetJoystickButton(int32_t button) const {
    if (button < 0 || button > 127) return 0;
    return joystickButtons[button];
}

}  // namespace kzt
