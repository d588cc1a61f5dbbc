// UiSystem: runs the UI of one world.
//
// Early in the frame (BeforeFrame, after input) it sizes the screen-space canvases, then
// turns this frame's pointer samples into pointer events and routes typed text to the
// selected input field, so "is this pointer over UI" reflects this frame's touches before
// any script runs. Late in the frame (AfterFrame, before end-of-frame routines resume) it
// lays out every canvas, updates the selectables' colours and builds the draw lists, which
// the renderer then draws (UiFrameFeed).
//
// Pointer routing: a pointer's target is the topmost element that catches pointers
// (see Raycast); down, up, click, begin drag, drag, end drag and scroll go to it or its
// nearest ancestor that handles that event; enter and exit go to every object between the
// old and the new target and their common ancestor. Touches are fed with their finger id
// every frame they exist (Stationary when still), the mouse with kMousePointerId. When
// the mouse plays touch 0, the pressed mouse is pointer 0.
//
// Topmost: overlay canvases are above camera canvases, which are above world canvases;
// then the higher sorting order (for camera canvases first the camera's depth; for world
// canvases the nearer hit), then the later-drawn element.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/UiPointerQuery.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiDrawList.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Canvas;
class EventSystem;

class UiSystem : public WorldSystem, public IUiPointerQuery {
public:
    UiSystem();
    ~UiSystem() override;

    static UiSystem* Of(const World& world) { return world.GetSystem<UiSystem>(); }

    int Order() const override { return 200; }
    void BeforeFrame(World& world) override;
    void AfterFrame(World& world) override;
    void OnWorldShutdown(World& world) override;

    // ---- input ----
    // Queued for the next BeforeFrame.
    void SubmitPointer(const PointerSample& sample) { queued_.push_back(sample); }
    // Polled at every BeforeFrame for that frame's samples. Without one, the world's
    // InputSystem is read: every touch by its finger id, and the mouse when it is not itself
    // emulating a touch (hovering, as kMousePointerId), plus the editing keys.
    using PointerSource = std::function<void(std::vector<PointerSample>& out)>;
    void SetPointerSource(PointerSource source) { source_ = std::move(source); }
    void SubmitText(std::string_view utf8) { text_.append(utf8); }
    void SubmitKey(UiKey key) { keys_.push_back(key); }
    // An input field is being edited (a phone host shows its keyboard).
    bool WantsTextInput() const;

    // ---- queries ----
    // For kMousePointerId without a mouse sample this frame, the primary (first listed)
    // touch answers: on a touch screen the pointer is the touching finger.
    bool IsPointerOverUi(int pointerId) const override;
    // The topmost element under a screen point that catches pointers, or null.
    SceneObject* Raycast(World& world, glm::vec2 screen);
    // Every element under it, topmost first.
    void RaycastAll(World& world, glm::vec2 screen, std::vector<SceneObject*>& out);
    // The state of a pointer this system has seen (null for a finger that lifted).
    const PointerEventData* Pointer(int pointerId) const;

    // ---- steps, also callable on their own ----
    void UpdateCanvases(World& world);
    void ProcessInput(World& world);
    void UpdateLayout(World& world);
    void BuildDrawLists(World& world);
    // What to draw, rebuilt every AfterFrame (sorted by sorting order, lowest first).
    const std::vector<UiCanvasDraw>& DrawLists() const { return drawLists_; }

private:
    struct PointerState {
        PointerEventData data;
        std::vector<Handle<SceneObject>> hovered;
        bool seen = false;
    };
    struct Hit {
        SceneObject* object;
        int tier;
        float a, b;
        int canvasIndex;
        int drawIndex;
    };

    void ProcessSample(World& world, EventSystem& es, const PointerSample& sample);
    void Press(World& world, EventSystem& es, PointerState& state, SceneObject* hit);
    void Drag(World& world, EventSystem& es, PointerState& state);
    void Release(World& world, PointerState& state, SceneObject* hit, bool cancelled);
    void EnterExit(World& world, PointerState& state, SceneObject* target);
    void CollectHits(World& world, glm::vec2 screen, std::vector<Hit>& hits);
    void RootCanvases(World& world, std::vector<Canvas*>& out) const;

    std::vector<PointerSample> queued_;
    std::vector<PointerSample> polled_;
    PointerSource source_;
    std::string text_;
    std::vector<UiKey> keys_;
    std::map<int, PointerState> pointers_;
    std::vector<std::pair<int, bool>> overThisFrame_;
    std::vector<Hit> hits_;
    std::vector<Canvas*> roots_;
    std::vector<Canvas*> queue_;  // drawing canvases of one root, reused every frame
    std::vector<Canvas*> nested_;
    std::vector<Handle<SceneObject>> exiting_;
    std::vector<UiCanvasDraw> drawLists_;
    std::size_t drawCount_ = 0;
    UiMesh mesh_;
};

} // namespace engine
