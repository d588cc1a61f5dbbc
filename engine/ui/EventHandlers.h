// The pointer events a component can handle. A component implements the interfaces of the
// events it wants; the event system sends each event to the topmost element under the
// pointer, or to its nearest ancestor that handles that kind of event, and there to every
// enabled component that handles it.
#pragma once

#include "engine/ui/PointerEventData.h"

#include <string_view>

namespace engine {

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    // Sent to the object that took the press, wherever the pointer is released.
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    // Released over the object that took the press, with no drag started elsewhere in between.
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    // At the press, on the object that would take a drag.
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // Every move while dragging, also once the pointer has left the object.
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

} // namespace engine

namespace engine {

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    // The event system's selection moved to this object (a press on it).
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    // The selection moved away from this object.
    virtual void OnDeselect() = 0;
};

// Keys that text entry understands.
enum class UiKey { Backspace, Delete, Return, Escape, Left, Right, Home, End };

class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    // Typed text (UTF-8) and editing keys, sent to the selected object.
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKey(UiKey key) = 0;
};

} // namespace engine
