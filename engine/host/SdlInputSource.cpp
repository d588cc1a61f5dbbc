/*
 * Turns SDL mouse, wheel, touch and key events into the engine's InputEvent queue. Feed translates
 * one SDL event at a time, using the helpers for key codes, finger ids and positions, and appends
 * the result to pending_; Poll later hands over the whole queue in arrival order and empties it.
 * Positions come out in drawable pixels with y growing upwards from the bottom edge.
 */
#include "engine/host/SdlInputSource.h"

#include <SDL.h>

namespace engine {

namespace {
struct KeyPair {
    SDL_Keycode sdl;
    KeyCode key;
};
} // namespace

// Letters, digits and F1 to F12 are mapped by offset, so KeyCode must keep each of those runs
// contiguous and in SDL's order: SDLK_c is 2 past SDLK_a and gives KeyCode::A + 2. Other keys go
// through the table, and None means the key is not handled.
KeyCode SdlInputSource::TranslateKey(std::int32_t sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sdlKey - SDLK_0));
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sdlKey - SDLK_F1));
    static constexpr KeyPair table[] = {
        {SDLK_ESCAPE, KeyCode::Escape},       {SDLK_AC_BACK, KeyCode::Escape},    {SDLK_RETURN, KeyCode::Return},
        {SDLK_SPACE, KeyCode::Space},         {SDLK_TAB, KeyCode::Tab},           {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_DELETE, KeyCode::Delete},       {SDLK_LEFT, KeyCode::LeftArrow},    {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_UP, KeyCode::UpArrow},          {SDLK_DOWN, KeyCode::DownArrow},    {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_RSHIFT, KeyCode::RightShift},   {SDLK_LCTRL, KeyCode::LeftControl}, {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_LALT, KeyCode::LeftAlt},        {SDLK_RALT, KeyCode::RightAlt},
    };
    for (const auto& p : table)
        if (p.sdl == sdlKey) return p.key;
    return KeyCode::None;
}

// Mouse positions arrive in window units, which differ from pixels on high-DPI displays. With an
// 800x600 window and a 1600x1200 drawable, (100, 50) scales to (200, 100) and flips to (200,
// 1100).
glm::vec2 SdlInputSource::WindowToScreen(float x, float y) const {
    int w = 1, h = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const float sx = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f;
    return {x * sx, static_cast<float>(dh) - y * sy};
}

// Touch positions arrive as fractions of the window measured from the top left, so only the
// drawable size is needed: y = 0.25 on a 1200-pixel height gives 900.
glm::vec2 SdlInputSource::NormalisedToScreen(float x, float y) const {
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)};
}

// Maps SDL's 64-bit finger id to a small one that holds until the finger lifts. With `create`
// false, an unknown finger gives -1.
int SdlInputSource::FingerId(std::int64_t sdlFinger, bool create) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    const int id = nextFinger_++;
    if (nextFinger_ > 99) nextFinger_ = 1; // ids 100 and up belong to the emulated pinch
    fingers_[sdlFinger] = id;
    return id;
}

// Returns true for every event type handled here, even when the event is dropped, and false for
// the rest.
bool SdlInputSource::Feed(const SDL_Event& e) {
    InputEvent out;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        // SDL also synthesises mouse events from touches; the finger cases already report those,
        // so letting them through would count a touch twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        out.kind = InputEvent::Kind::MouseMove;
        out.position = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                           : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0) return true;
        // Report where the press happened first, so a click without motion lands in the right place.
        InputEvent move;
        move.kind = InputEvent::Kind::MouseMove;
        move.position = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        pending_.push_back(move);
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
        out.id = button;
        out.position = move.position;
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
        out.kind = InputEvent::Kind::Scroll;
        // For a scroll, position carries the wheel amounts, not a point on screen.
        out.position = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) out.position = -out.position;
        break;
    case SDL_FINGERDOWN:
        out.kind = InputEvent::Kind::FingerDown;
        out.id = FingerId(e.tfinger.fingerId, true);
        out.position = NormalisedToScreen(e.tfinger.x, e.tfinger.y);
        break;
    case SDL_FINGERMOTION:
        out.kind = InputEvent::Kind::FingerMove;
        out.id = FingerId(e.tfinger.fingerId, false);
        if (out.id < 0) return true;
        out.position = NormalisedToScreen(e.tfinger.x, e.tfinger.y);
        break;
    case SDL_FINGERUP:
        out.kind = InputEvent::Kind::FingerUp;
        out.id = FingerId(e.tfinger.fingerId, false);
        if (out.id < 0) return true;
        out.position = NormalisedToScreen(e.tfinger.x, e.tfinger.y);
        // Erased only after the id has been read, so the next touch gets a fresh id even if SDL
        // reuses its own.
        fingers_.erase(e.tfinger.fingerId);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key yields a single KeyDown.
        if (e.key.repeat) return true;
        out.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        out.key = TranslateKey(e.key.keysym.sym);
        if (out.key == KeyCode::None) return true;
        break;
    default: return false;
    }
    pending_.push_back(out);
    return true;
}

void SdlInputSource::Poll(std::vector<InputEvent>& events) {
    // Appends, keeping whatever the caller already has in `events`.
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

} // namespace engine
