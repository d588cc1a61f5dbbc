// EventSystem: the scene's switch and settings for UI input (a scene with UI has one).
//
// Without an enabled event system in the world, the UI system ignores pointers and no
// pointer is over UI. It also holds the selection: the object last pressed that can be
// selected (an input field being edited).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

template <typename T>
class FieldSet;

class SceneObject;
class World;

class EventSystem : public Component {
public:
    static void DeclareFields(FieldSet<EventSystem>& f);

    ~EventSystem() override;

    // The most recently enabled event system of the current world, or null.
    static EventSystem* Current();
    // ... of a given world.
    static EventSystem* CurrentOf(const World& world);

    // Pixels a pressed pointer must move before a drag begins.
    int DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(int pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }

    SceneObject* Selected() const { return selected_.Get(); }
    // Moves the selection, telling the old object it lost it and the new one it has it.
    void SetSelected(SceneObject* object);

    // Whether the pointer is over an element that catches pointers (as of this frame's input).
    bool IsPointerOverUi(int pointerId) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    inline static std::vector<EventSystem*> enabled_;
    int _dragThreshold = 10;
    Handle<SceneObject> selected_;
    bool selecting_ = false;
};

} // namespace engine
