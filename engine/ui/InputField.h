// InputField: editable text. A press selects it and starts editing (unless read-only or
// not interactable); typed text and editing keys then arrive through the UI system, and
// Return, Escape or a press elsewhere ends the editing (OnEndEdit). OnValueChanged is
// raised only when the text changes. The text is shown in `_textComponent` with a caret
// while editing; `_placeholder` shows while the text is empty.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {

template <typename T>
class FieldSet;

class Graphic;
class Text;

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

class InputField : public Selectable, public ISelectHandler, public IDeselectHandler, public ITextInputHandler {
public:
    static void DeclareFields(FieldSet<InputField>& f);

    Event<const std::string&> OnValueChanged;
    Event<const std::string&> OnEndEdit;

    const std::string& GetText() const { return _text; }
    // Keeps what the content type allows, up to the character limit.
    void SetText(const std::string& text) { Set(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
    Text* TextComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType type) { _contentType = type; }
    bool ReadOnly() const { return _readOnly; }
    void SetReadOnly(bool readOnly) { _readOnly = readOnly; }

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(UiKey key) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Set(const std::string& text, bool notify);
    std::string Filter(std::string_view text, std::size_t existingChars, bool wholeText) const;
    void UpdateLabel();

    std::string _text;
    Handle<Text> _textComponent;
    Handle<Graphic> _placeholder;
    int _characterLimit = 0; // 0: no limit
    ContentType _contentType = ContentType::Standard;
    bool _readOnly = false;

    bool focused_ = false;
    bool caretShown_ = false;
    double focusTime_ = 0.0;
};

} // namespace engine
