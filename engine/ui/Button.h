// Button: raises OnClick when a press is released over it, if it is interactable, active
// and enabled. OnClick holds the designer's bindings and the listeners added at run time
// alike, so clearing it removes every one. Subclasses extend the click, down and up
// handling by overriding the handlers and calling the base first.
#pragma once

#include "engine/core/Event.h"
#include "engine/data/Fields.h"
#include "engine/ui/Selectable.h"

namespace engine {

template <typename T>
class FieldSet;

class Button : public Selectable, public IPointerClickHandler {
public:
    static void DeclareFields(FieldSet<Button>& f);

    Event<> OnClick;
    // The designer's bindings ("onClick" in the data), called after OnClick's listeners.
    ActionList onClick;

    void OnPointerClick(PointerEventData& data) override;
    // Clicks from code (the same checks as a pointer click).
    void Press();
};

} // namespace engine
