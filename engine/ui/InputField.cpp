/*
 * Edits a line of UTF-8 text at its end: typed text is appended and Backspace removes the last
 * code point. Changes to the text by typing, keys or setters go through Set, which filters the
 * whole string, refreshes the label and raises OnValueChanged if asked. Focus and the event
 * system's selection follow each other, so activation and deactivation can be re-entered through
 * OnSelect and OnDeselect.
 */
#include "engine/ui/InputField.h"

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <cctype>
#include <cmath>

namespace engine {

namespace {

// Counts the bytes that are not continuation bytes (10xxxxxx), so a two-byte "é" counts as one.
std::size_t CountCodepoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The byte length of the UTF-8 sequence starting with `lead`.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // A stray or invalid lead byte counts as one, so Filter still moves forward.
    return 1;
}

} // namespace

void InputField::SetTextComponent(Text* text) {
    _textComponent = text;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    _placeholder = placeholder;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = limit < 0 ? 0 : limit;
    // Filtering again cuts text that is over the new limit, and listeners hear of the change.
    Set(_text, true);
}

// Keeps the code points that the content type and limit allow. With whole set, text is the full
// content; otherwise it is an addition to _text, and existing is the number of code points already
// there. With a limit of 5 and "abc" present, adding "defg" yields "de".
std::string InputField::Filter(std::string_view text, std::size_t existing, bool whole) const {
    std::string out;
    std::size_t count = existing;
    bool hasPoint = !whole && _text.find('.') != std::string::npos;
    bool atStart = whole ? true : _text.empty();
    for (std::size_t i = 0; i < text.size();) {
        // The min stops a sequence cut off at the end from reading past the text.
        const std::size_t len = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view cp = text.substr(i, len);
        i += len;
        if (_characterLimit > 0 && count >= static_cast<std::size_t>(_characterLimit)) break;
        const char c = cp[0];
        if (cp.size() == 1 && (c == '\n' || c == '\r' || c == '\t')) continue;
        bool ok = true;
        switch (_contentType) {
        case ContentType::Standard: break;
        case ContentType::IntegerNumber: ok = std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && atStart); break;
        case ContentType::DecimalNumber:
            ok = std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && atStart) || (c == '.' && !hasPoint);
            // Only the first point passes, so "1.2.3" becomes "1.23".
            hasPoint = hasPoint || c == '.';
            break;
        case ContentType::Alphanumeric: ok = cp.size() == 1 && std::isalnum(static_cast<unsigned char>(c)); break;
        }
        // The restricted types accept single-byte characters only; the checks above look at just
        // the first byte.
        if (_contentType != ContentType::Standard && cp.size() > 1) ok = false;
        if (!ok) continue;
        out.append(cp);
        ++count;
        atStart = false;
    }
    return out;
}

void InputField::Set(const std::string& text, bool notify) {
    const std::string filtered = Filter(text, 0, true);
    if (filtered == _text) {
        // The label is refreshed even without a change, but no event is raised.
        UpdateLabel();
        return;
    }
    _text = filtered;
    UpdateLabel();
    if (notify) OnValueChanged.Raise(_text);
}

void InputField::UpdateLabel() {
    if (Text* label = _textComponent.Get()) {
        label->SetRichText(false);
        label->SetText(caretShown_ ? _text + "|" : _text);
    }
    // The placeholder hides as soon as editing starts, even if the text is empty.
    if (Graphic* placeholder = _placeholder.Get()) placeholder->SetEnabled(_text.empty() && !focused_);
}

void InputField::OnEnabled() {
    Selectable::OnEnabled();
    // Filters the stored text directly, without raising OnValueChanged.
    _text = Filter(_text, 0, true);
    UpdateLabel();
}

void InputField::OnDisabled() {
    DeactivateInputField();
    Selectable::OnDisabled();
}

void InputField::ActivateInputField() {
    if (focused_ || _readOnly || !IsInteractable() || !IsActiveAndEnabled()) return;
    // Must be set before SetSelected, which calls OnSelect and so comes back here; the guard above
    // then returns.
    focused_ = true;
    focusTime_ = GetWorld().GetTime().unscaledTime;
    caretShown_ = true;
    if (EventSystem* es = EventSystem::CurrentOf(GetWorld())) es->SetSelected(&Owner());
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection, since SetSelected(nullptr) calls back through OnDeselect. The
    // nested call returns early, so OnEndEdit is raised once.
    focused_ = false;
    caretShown_ = false;
    UpdateLabel();
    if (EventSystem* es = EventSystem::CurrentOf(GetWorld()); es && es->Selected() == &Owner()) es->SetSelected(nullptr);
    OnEndEdit.Raise(_text);
}

void InputField::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    ActivateInputField();
}

void InputField::OnSelect() { ActivateInputField(); }

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_ || _readOnly || !IsInteractable()) return;
    const std::string added = Filter(utf8, CountCodepoints(_text), false);
    if (added.empty()) return;
    Set(_text + added, true);
}

void InputField::OnKey(UiKey key) {
    if (!focused_) return;
    switch (key) {
    case UiKey::Backspace:
        if (!_text.empty() && !_readOnly && IsInteractable()) {
            // Steps back over continuation bytes to the start of the last code point: for "aé" (3
            // bytes) end goes from 2 to 1, leaving "a".
            std::size_t end = _text.size() - 1;
            while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80) --end;
            Set(_text.substr(0, end), true);
        }
        break;
    case UiKey::Return:
    case UiKey::Escape: DeactivateInputField(); break;
    default: break;
    }
}

void InputField::OnFrame() {
    if (!focused_) return;
    // The caret blinks twice a second, in real time so it blinks while the game is paused.
    const double t = GetWorld().GetTime().unscaledTime - focusTime_;
    // Shown in the first half of each second since focus: at 2.3 seconds it is visible, at 2.7
    // hidden. The label is rebuilt only when this flips.
    const bool show = std::fmod(t, 1.0) < 0.5;
    if (show != caretShown_) {
        caretShown_ = show;
        UpdateLabel();
    }
}

} // namespace engine
