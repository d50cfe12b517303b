/*
 * Parses input scripts into ScriptEvent lists and replays them as an InputSource. parseInputScript
 * cuts the text into lines, drops '#' comments, turns each line's words into one event through
 * parseLine, and stable-sorts the result by frame. ScriptedInputSource walks that sorted list with
 * the index next_: each beginSample applies every event whose frame has been reached to the held
 * key, button and cursor state, and the read methods only report that state. beginSample must be
 * called once per frame before the reads; frame_ counts those calls.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/input/key_codes.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Cursor coordinates of a script stay within this bound, so differences cannot overflow.
constexpr int32_t kMaxCoordinate = 1000000;

// Any run of whitespace separates words, so leading, trailing or repeated blanks give no empty
// words, and a '\r' left by a CRLF line ending is dropped as whitespace.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Succeeds only when from_chars consumed the whole word: "12x", "" and values out of the type's
// range all fail.
template <typename T>
bool parseNumber(std::string_view word, T* value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return ec == std::errc() && end == word.data() + word.size();
}

// The cast to unsigned char keeps bytes above 127 valid arguments for tolower.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A word of the script in single quotes, for messages.
std::string quoted(std::string_view word) {
    std::string text;
    text.reserve(word.size() + 2);
    text.append(1, '\'').append(word).append(1, '\'');
    return text;
}

// Parses one line without its comment; an empty problem means the line was good.
std::string parseLine(const std::vector<std::string_view>& words, ScriptEvent* event) {
    // Needs at least one word; the caller skips lines that have none.
    if (!parseNumber(words[0], &event->frame) || event->frame < 0)
        return quoted(words[0]) + " is not a frame number (0 or more)";
    if (words.size() < 2) return "an event is missing after the frame number";
    const std::string_view verb = words[1];
    const size_t count = words.size();
    if (equalsIgnoreCase(verb, "quit")) {
        if (count != 2) return "'quit' takes nothing after it";
        event->kind = ScriptEvent::Kind::Quit;
        return {};
    }
    if (equalsIgnoreCase(verb, "mouse")) {
        if (count != 4) return "'mouse' takes two numbers: <x> <y>";
        // With both coordinates within kMaxCoordinate, readMouse's difference of two positions is
        // at most 2000000 and fits in int32.
        if (!parseNumber(words[2], &event->a) || !parseNumber(words[3], &event->b) ||
            std::abs(event->a) > kMaxCoordinate || std::abs(event->b) > kMaxCoordinate)
            return "'mouse' takes two whole numbers from -1000000 to 1000000: <x> <y>";
        event->kind = ScriptEvent::Kind::Mouse;
        return {};
    }
    const bool isKey = equalsIgnoreCase(verb, "key");
    if (isKey || equalsIgnoreCase(verb, "button")) {
        if (count != 4)
            return isKey ? "'key' takes 'down' or 'up' and a key"
                         : "'button' takes 'down' or 'up' and 0-3";
        const bool down = equalsIgnoreCase(words[2], "down");
        if (!down && !equalsIgnoreCase(words[2], "up"))
            return quoted(words[2]) + " is neither 'down' nor 'up'";
        if (isKey) {
            event->a = keyCodeFromName(words[3]);
            if (event->a < 0) return "unknown key " + quoted(words[3]);
            event->kind = down ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
        } else {
            if (!parseNumber(words[3], &event->a) || event->a < 0 || event->a > 3)
                return "mouse button " + quoted(words[3]) + " is not 0, 1, 2 or 3";
            event->kind = down ? ScriptEvent::Kind::ButtonDown : ScriptEvent::Kind::ButtonUp;
        }
        return {};
    }
    if (equalsIgnoreCase(verb, "dt")) {
        // Read straight into a float, so the nine digits a recording writes come back exact.
        if (count != 3 || !parseNumber(words[2], &event->seconds) || !(event->seconds >= 0.0f) ||
            event->seconds > kMaxScriptFrameSeconds)
            return "'dt' takes the frame's duration in seconds, from 0 to 3600";
        event->kind = ScriptEvent::Kind::FrameTime;
        return {};
    }
    if (equalsIgnoreCase(verb, "seed")) {
        if (count != 3 || !parseNumber(words[2], &event->seed) || event->seed < 0)
            return "'seed' takes a whole number of 0 or more";
        // scriptSeed is read before the first frame, so the parser accepts a seed only on frame 0.
        if (event->frame != 0) return "'seed' belongs to frame 0";
        event->kind = ScriptEvent::Kind::Seed;
        return {};
    }
    return "unknown event '" + std::string(verb) + "' (key, mouse, button, quit, dt or seed)";
}

}  // namespace

// lineNumber counts every line, blank and comment-only ones included, so error positions match the
// file. A last line without '\n' is still read, and a trailing '\n' adds no extra line. On the
// first bad line nothing is written to `events`.
bool parseInputScript(std::string_view text, std::string_view name,
                      std::vector<ScriptEvent>* events, std::string* error) {
    std::vector<ScriptEvent> parsed;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // A '#' anywhere in the line cuts the rest of it, even in the middle of a word.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) continue;
        ScriptEvent event;
        event.line = lineNumber;
        const std::string problem = parseLine(words, &event);
        if (!problem.empty()) {
            if (error)
                *error = std::string(name) + ":" + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
        parsed.push_back(event);
    }
    // stable_sort keeps file order within a frame, which matters for replay: "3 key up A" followed
    // by "3 key down A" leaves A held after frame 3.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    *events = std::move(parsed);
    return true;
}

// Seeds parse as 0 or more, so -1 cannot clash with a given seed; when several are given, the last
// in the list wins.
int64_t scriptSeed(const std::vector<ScriptEvent>& events) {
    int64_t seed = -1;
    for (const ScriptEvent& event : events) {
        if (event.kind == ScriptEvent::Kind::Seed) seed = event.seed;
    }
    return seed;
}

ScriptedInputSource::ScriptedInputSource(std::vector<ScriptEvent> events, Window* window)
    : events_(std::move(events)), window_(window) {}

// The whole file is read into memory before parsing; binary mode leaves line endings to
// splitWords.
std::unique_ptr<ScriptedInputSource> ScriptedInputSource::load(const std::string& path,
                                                               Window* window, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot read the input script";
        return nullptr;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::vector<ScriptEvent> events;
    if (!parseInputScript(content.str(), path, &events, error)) return nullptr;
    return std::make_unique<ScriptedInputSource>(std::move(events), window);
}

// Events come sorted by frame, so the loop stops at the first event of a later frame. The first
// call applies frame 0 and leaves frame_ at 1. hasFrameTime_ is cleared first so a 'dt' holds only
// for the frame it names; with two in one frame the later wins. Key codes from keyCodeFromName lie
// in 0-255 and buttons were checked to be 0-3, so the indexes stay inside keys_ and buttons_.
void ScriptedInputSource::beginSample() {
    hasFrameTime_ = false;
    while (next_ < events_.size() && events_[next_].frame <= frame_) {
        const ScriptEvent& event = events_[next_++];
        switch (event.kind) {
            case ScriptEvent::Kind::KeyDown:
                keys_[event.a] = kHeld;
                break;
            case ScriptEvent::Kind::KeyUp:
                keys_[event.a] = 0;
                break;
            case ScriptEvent::Kind::ButtonDown:
                buttons_[event.a] = kHeld;
                break;
            case ScriptEvent::Kind::ButtonUp:
                buttons_[event.a] = 0;
                break;
            case ScriptEvent::Kind::Mouse:
                x_ = event.a;
                y_ = event.b;
                break;
            case ScriptEvent::Kind::Quit:
                if (window_) window_->postQuit();
                break;
            case ScriptEvent::Kind::FrameTime:
                hasFrameTime_ = true;
                frameTime_ = event.seconds;
                break;
            case ScriptEvent::Kind::Seed:
                break;  // read by the run before the first frame (scriptSeed)
        }
    }
    ++frame_;
}

bool ScriptedInputSource::frameTime(float* seconds) const {
    if (hasFrameTime_) *seconds = frameTime_;
    return hasFrameTime_;
}

bool ScriptedInputSource::readKeyboard(uint8_t state[256]) {
    std::copy(std::begin(keys_), std::end(keys_), state);
    return true;
}

// Reports motion since the previous read rather than since the previous frame: with the cursor set
// to (100, 50) and the last read at (0, 0), dx is 100 and dy 50, and a second read in the same
// frame gives 0. The wheel never moves.
bool ScriptedInputSource::readMouse(MouseSample* sample) {
    sample->dx = x_ - sampledX_;
    sample->dy = y_ - sampledY_;
    sample->dz = 0;
    std::copy(std::begin(buttons_), std::end(buttons_), sample->buttons);
    sampledX_ = x_;
    sampledY_ = y_;
    return true;
}

// Only the cursor's position is mapped; readMouse's deltas stay in the script's window pixels.
bool ScriptedInputSource::cursorPosition(int32_t* x, int32_t* y) {
    if (window_ != nullptr) {
        window_->windowToClient(x_, y_, x, y);
    } else {
        *x = x_;
        *y = y_;
    }
    return true;
}

}  // namespace platform
