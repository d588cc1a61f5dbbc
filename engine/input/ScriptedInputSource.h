// ScriptedInputSource: input that tests and replays write down in advance.
//
// Calls queue events for the next frame (the next poll); Schedule puts them further ahead.
// A script is text, one command a line, with "wait N" moving on by N frames:
//
//   # a one-finger drag to the right
//   down 0 640 360        finger 0 touches (x, y in pixels, origin bottom-left)
//   wait 1
//   move 0 700 360
//   wait 1
//   up 0                  lifts where it is ("up 0 710 360" lifts elsewhere)
//   cancel 1              the system takes finger 1 away
//   mouse 100 200         pointer moves; "press 0" / "release 0" for buttons 0..2
//   scroll 0 1            wheel (x, y)
//   keydown Escape        key names as in KeyCode.h; "key Escape" presses and releases next frame
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class ScriptedInputSource final : public IInputSource {
public:
    void TouchDown(int fingerId, glm::vec2 position);
    void TouchMove(int fingerId, glm::vec2 position);
    // Lifts the finger where it last was.
    void TouchUp(int fingerId);
    void TouchUp(int fingerId, glm::vec2 position);
    void TouchCancel(int fingerId);
    void MouseMove(glm::vec2 position);
    void MouseDown(int button = 0);
    void MouseUp(int button = 0);
    void Scroll(glm::vec2 delta);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);

    // Queues an event for the poll `framesAhead` frames after the next one (0: the next).
    void Schedule(int framesAhead, const InputEvent& event);
    // Appends a script's events, starting at the next poll. On an error nothing is queued and
    // `error` names the line ("line 3: unknown command \"jump\"").
    bool LoadScript(std::string_view text, std::string& error);
    // True when every queued event has been delivered.
    bool Finished() const { return frames_.empty(); }
    // Frames still to poll before the last queued event is delivered.
    int PendingFrames() const { return static_cast<int>(frames_.size()); }

    void Poll(std::vector<InputEvent>& events) override;

private:
    glm::vec2 LastPosition(int fingerId) const;

    std::deque<std::vector<InputEvent>> frames_;
    std::unordered_map<int, glm::vec2> fingerPositions_; // as of the last queued event, for "up" without a position
};

} // namespace engine
