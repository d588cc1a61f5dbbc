// SdlInputSource: the desktop's mouse, touch screen and keyboard as engine input events.
//
// The host hands every SDL event to Feed; the input system polls the events once per frame.
// Positions become pixels of the drawable (high-DPI aware) with the origin at the bottom left.
// Mouse events that SDL synthesises from touches are dropped (the fingers arrive themselves);
// real fingers get ids from 1 up, leaving 0 to the mouse's emulated touch.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputEvent.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class SdlInputSource final : public IInputSource {
public:
    explicit SdlInputSource(SDL_Window* window) : window_(window) {}
    // Takes one SDL event; returns true when it was an input event.
    bool Feed(const SDL_Event& event);
    void Poll(std::vector<InputEvent>& events) override;

    // The engine key for an SDL keycode (KeyCode::None when the game does not read it).
    static KeyCode TranslateKey(std::int32_t sdlKey);

private:
    glm::vec2 WindowToScreen(float x, float y) const;
    glm::vec2 NormalisedToScreen(float x, float y) const;
    int FingerId(std::int64_t sdlFinger, bool create);

    SDL_Window* window_;
    std::vector<InputEvent> pending_;
    std::unordered_map<std::int64_t, int> fingers_;
    int nextFinger_ = 1;
};

} // namespace engine
