/*
 * Keeps a queue with one bucket of events per poll and hands out the front bucket at each Poll.
 * The touch, mouse, scroll and key calls pass one event to Schedule with offset 0, while
 * LoadScript turns text into events with frame offsets and feeds them to the same method. Schedule
 * also records finger positions, so that a lift without a position lands where the finger was last
 * placed. Offsets count from the next poll, so polling between two calls shifts where the second
 * one lands.
 */
#include "engine/input/ScriptedInputSource.h"

#include <charconv>
#include <sstream>

namespace engine {

namespace {

// The id carries a finger id or a mouse button, and position also carries the wheel movement for
// Scroll; fields a kind does not use keep these defaults.
InputEvent Make(InputEvent::Kind kind, int id = 0, glm::vec2 position = glm::vec2(0.0f), KeyCode key = KeyCode::None) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = position;
    e.key = key;
    return e;
}

// The words are views into the line, so they last only as long as the script text. Counting '\r'
// as a blank lets files with CRLF line ends parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Succeeds only when the number fills the whole word: for "12px" from_chars stops at 'p' and the
// result is false, though out already holds 12.
bool ParseInt(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

void ScriptedInputSource::Schedule(int framesAhead, const InputEvent& event) {
    if (framesAhead < 0) framesAhead = 0;
    while (static_cast<int>(frames_.size()) <= framesAhead) frames_.emplace_back();
    // With two frames queued and an offset of 4, the loop has added three empty ones, so index 4
    // exists. The empty frames are the waiting time.
    frames_[static_cast<std::size_t>(framesAhead)].push_back(event);
    // Positions follow the order of the calls, not of the frames. FingerCancel carries no
    // position, so it leaves the stored one alone.
    switch (event.kind) {
    case InputEvent::Kind::FingerDown:
    case InputEvent::Kind::FingerMove:
    case InputEvent::Kind::FingerUp: fingerPositions_[event.id] = event.position; break;
    default: break;
    }
}

glm::vec2 ScriptedInputSource::LastPosition(int fingerId) const {
    auto it = fingerPositions_.find(fingerId);
    return it == fingerPositions_.end() ? glm::vec2(0.0f) : it->second;
}

void ScriptedInputSource::TouchDown(int fingerId, glm::vec2 position) {
    Schedule(0, Make(InputEvent::Kind::FingerDown, fingerId, position));
}
void ScriptedInputSource::TouchMove(int fingerId, glm::vec2 position) {
    Schedule(0, Make(InputEvent::Kind::FingerMove, fingerId, position));
}
// Reads the position as queued, not as delivered, so a down and an up made before the same poll
// lift at the down's point.
void ScriptedInputSource::TouchUp(int fingerId) { TouchUp(fingerId, LastPosition(fingerId)); }
void ScriptedInputSource::TouchUp(int fingerId, glm::vec2 position) {
    Schedule(0, Make(InputEvent::Kind::FingerUp, fingerId, position));
}
void ScriptedInputSource::TouchCancel(int fingerId) { Schedule(0, Make(InputEvent::Kind::FingerCancel, fingerId)); }
void ScriptedInputSource::MouseMove(glm::vec2 position) { Schedule(0, Make(InputEvent::Kind::MouseMove, 0, position)); }
void ScriptedInputSource::MouseDown(int button) { Schedule(0, Make(InputEvent::Kind::MouseDown, button)); }
void ScriptedInputSource::MouseUp(int button) { Schedule(0, Make(InputEvent::Kind::MouseUp, button)); }
void ScriptedInputSource::Scroll(glm::vec2 delta) { Schedule(0, Make(InputEvent::Kind::Scroll, 0, delta)); }
void ScriptedInputSource::KeyDown(KeyCode key) { Schedule(0, Make(InputEvent::Kind::KeyDown, 0, {}, key)); }
void ScriptedInputSource::KeyUp(KeyCode key) { Schedule(0, Make(InputEvent::Kind::KeyUp, 0, {}, key)); }

void ScriptedInputSource::Poll(std::vector<InputEvent>& events) {
    if (frames_.empty()) return;
    // An empty frame adds nothing but is still popped, which uses up one frame of a wait. Events
    // already in the caller's vector stay.
    events.insert(events.end(), frames_.front().begin(), frames_.front().end());
    frames_.pop_front();
}

// Parses everything into planned before scheduling anything, so an error on the last line still
// leaves the queue and the finger positions as they were.
bool ScriptedInputSource::LoadScript(std::string_view text, std::string& error) {
    struct Planned {
        int frame;
        InputEvent event;
    };
    std::vector<Planned> planned;
    auto positions = fingerPositions_; // where each finger was last placed, for "up" without a position
    int frame = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNo) + ": " + message;
        return false;
    };
    while (pos <= text.size()) {
        // find gives npos on the last line, and min turns that into the text's length. "wait 1\n"
        // is read as two lines, the second empty.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const std::string_view cmd = w[0];
        // Has to be tested before intArg or pointArgs, which index w without a bounds check; the
        // || chains below rely on that order.
        auto needArgs = [&](std::size_t min, std::size_t max) { return w.size() - 1 >= min && w.size() - 1 <= max; };
        auto intArg = [&](std::size_t i, int& out) { return ParseInt(w[i], out); };
        auto pointArgs = [&](std::size_t i, glm::vec2& out) { return ParseFloat(w[i], out.x) && ParseFloat(w[i + 1], out.y); };
        int id = 0;
        glm::vec2 p(0.0f);
        if (cmd == "wait") {
            int n = 0;
            if (!needArgs(1, 1) || !intArg(1, n) || n < 1) return fail("\"wait\" needs a whole number of frames >= 1");
            frame += n;
        } else if (cmd == "down" || cmd == "move") {
            if (!needArgs(3, 3) || !intArg(1, id) || !pointArgs(2, p))
                return fail("\"" + std::string(cmd) + "\" needs a finger id and a position x y");
            planned.push_back({frame, Make(cmd == "down" ? InputEvent::Kind::FingerDown : InputEvent::Kind::FingerMove, id, p)});
            positions[id] = p;
        } else if (cmd == "up") {
            if (!(needArgs(1, 1) || needArgs(3, 3)) || !intArg(1, id) || (w.size() == 4 && !pointArgs(2, p)))
                return fail("\"up\" needs a finger id and, optionally, a position x y");
            if (w.size() == 2) {
                auto it = positions.find(id);
                p = it == positions.end() ? glm::vec2(0.0f) : it->second;
            }
            planned.push_back({frame, Make(InputEvent::Kind::FingerUp, id, p)});
        } else if (cmd == "cancel") {
            if (!needArgs(1, 1) || !intArg(1, id)) return fail("\"cancel\" needs a finger id");
            planned.push_back({frame, Make(InputEvent::Kind::FingerCancel, id)});
        } else if (cmd == "mouse") {
            if (!needArgs(2, 2) || !pointArgs(1, p)) return fail("\"mouse\" needs a position x y");
            planned.push_back({frame, Make(InputEvent::Kind::MouseMove, 0, p)});
        } else if (cmd == "press" || cmd == "release") {
            if (!needArgs(1, 1) || !intArg(1, id) || id < 0 || id > 2)
                return fail("\"" + std::string(cmd) + "\" needs a mouse button 0, 1 or 2");
            planned.push_back({frame, Make(cmd == "press" ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, id)});
        } else if (cmd == "scroll") {
            if (!needArgs(2, 2) || !pointArgs(1, p)) return fail("\"scroll\" needs a wheel movement x y");
            planned.push_back({frame, Make(InputEvent::Kind::Scroll, 0, p)});
        } else if (cmd == "keydown" || cmd == "keyup" || cmd == "key") {
            const auto key = needArgs(1, 1) ? KeyFromName(w[1]) : std::nullopt;
            // None is a KeyCode but not a key to press, so it fails like an unknown name.
            if (!key || *key == KeyCode::None) return fail("\"" + std::string(cmd) + "\" needs a key name such as Escape or Z");
            // "key" passes both tests: at frame 4 it plans KeyDown for 4 and KeyUp for 5. frame
            // itself stays 4, so the next command shares the poll with the press unless a wait
            // comes between.
            if (cmd != "keyup") planned.push_back({frame, Make(InputEvent::Kind::KeyDown, 0, {}, *key)});
            if (cmd != "keydown") planned.push_back({cmd == "key" ? frame + 1 : frame, Make(InputEvent::Kind::KeyUp, 0, {}, *key)});
        } else {
            return fail("unknown command \"" + std::string(cmd) + "\"");
        }
        if (end == text.size()) break;
    }
    // The script's first frame is the next poll, beside anything already queued for it.
    for (const Planned& e : planned) Schedule(e.frame, e.event);
    error.clear();
    return true;
}

} // namespace engine
