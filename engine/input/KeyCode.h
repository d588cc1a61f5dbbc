// KeyCode: the keys the game reads. Escape doubles as the phone's back key.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Escape, Return, Space, Tab, Backspace, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count, // number of codes, not a key
};

// The code's name as written above ("A", "Escape", "LeftArrow"); empty for Count.
std::string_view KeyName(KeyCode key);
// The code of a name written as above; nothing when the name is unknown.
std::optional<KeyCode> KeyFromName(std::string_view name);

} // namespace engine
