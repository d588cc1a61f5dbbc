/*
 * Runs the UI of a world around each frame. Before the frame it sizes the canvases and turns
 * pointer samples, text and keys into handler calls; after it, it lays out the canvases, updates
 * the selectables and builds the draw lists. Hit testing and drawing share one tree walk, so what
 * is drawn last is also hit first within a canvas. The root, queue and nested lists are scratch
 * members that each pass refills, so their contents mean nothing between passes. Per-pointer state
 * lives from a pointer's first sample until a finger is released, while the mouse's entry stays.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/internal/Guarded.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiFrameFeed.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>

namespace engine {

namespace {

// What the groups and masks met so far add up to. Walk takes it by value, so changes reach an
// object's descendants but not its siblings.
struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    // In the local space of the canvas being drawn; it has a meaning only while `clipped` is set.
    engine::Rect clip;
};

// Visits the graphics of one drawing canvas in draw order. Nested canvases that override
// the sorting are not entered; they are handed to `nested` to be drawn on their own.
template <typename Visit>
void Walk(SceneObject& o, const Canvas& drawing, const Transform& space, WalkState st, std::vector<Canvas*>& nested,
          Visit& visit) {
    // An inactive object ends the walk for its whole subtree.
    if (!o.ActiveInHierarchy()) return;
    // The canvas being drawn is excluded, otherwise it would hand itself to `nested` and its
    // graphics would not be visited.
    if (auto* c = o.GetComponent<Canvas>(); c && c != &drawing && c->IsActiveAndEnabled() && c->OverrideSorting()) {
        nested.push_back(c);
        return;
    }
    // Groups and masks are gathered before the graphics are visited, so they affect graphics on
    // the same object whatever the order of its components.
    for (const auto& comp : o.Components()) {
        if (!comp->IsActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(comp.get())) {
            // Ignoring the parents resets alpha and blocking but not the clip. With 0.5 from above
            // and an own alpha of 0.8 the result is 0.4, or 0.8 when the parents are ignored.
            if (g->IgnoreParentGroups()) st.alpha = 1.0f, st.blocks = true;
            st.alpha *= g->Alpha();
            st.blocks = st.blocks && g->BlocksRaycasts();
        } else if (dynamic_cast<RectMask*>(comp.get())) {
            if (auto* rt = o.GetComponent<RectTransform>()) {
                const engine::Rect r = rt->RectIn(space);
                // Nested masks can only shrink the visible area.
                st.clip = st.clipped ? st.clip.Intersect(r) : r;
                st.clipped = true;
            }
        }
    }
    for (const auto& comp : o.Components())
        if (comp->IsActiveAndEnabled())
            if (auto* g = dynamic_cast<Graphic*>(comp.get())) visit(*g, st);
    // Children come after the object's own graphics and so are drawn over them.
    for (SceneObject* child : o.Children()) Walk(*child, drawing, space, st, nested, visit);
}

// The walk of a nested canvas starts at its own object and would miss the groups above it, so
// their effect is read from the parent here. The clip starts empty: masks above a canvas that is
// drawn on its own do not cut it.
WalkState StartState(Canvas& drawing) {
    WalkState st;
    if (SceneObject* parent = drawing.Owner().Parent(); parent && !drawing.IsRootCanvas()) {
        const CanvasGroup::Effect e = CanvasGroup::EffectOn(*parent);
        st.alpha = e.alpha;
        st.blocks = e.blocksRaycasts;
    }
    return st;
}

// Climbs from `o` itself towards the root and returns the nearest object with an enabled component
// of type I. This is how an event on a label reaches the button around it. A null `o` gives null.
template <typename I>
SceneObject* FindHandler(SceneObject* o) {
    for (; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
    return nullptr;
}

// Calls `fn` on every enabled component of `target` implementing I (a snapshot, so handlers
// may add or destroy components); exceptions are logged with the object's path.
template <typename I, typename F>
bool Execute(World&, SceneObject* target, const char* call, F&& fn) {
    if (!target || !target->IsAlive()) return false;
    // Up to 16 components fit on the stack; the vector allocates only beyond that.
    Component* snapshot[16];
    std::vector<Component*> more;
    std::size_t n = 0;
    for (const auto& c : target->Components()) {
        if (n < 16)
            snapshot[n++] = c.get();
        else
            more.push_back(c.get());
    }
    bool any = false;
    const auto run = [&](Component* c) {
        // Checked again right before each call, because an earlier handler may have destroyed or
        // disabled this component.
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) return;
        if (auto* h = dynamic_cast<I*>(c)) {
            // Set before the call, so the result says that a handler was found, even if it threw.
            any = true;
            detail::Guarded(c, call, [&] { fn(*h); });
        }
    };
    for (std::size_t i = 0; i < n; ++i) run(snapshot[i]);
    for (Component* c : more) run(c);
    return any;
}

PointerPhase PhaseOf(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return PointerPhase::Began;
    case TouchPhase::Moved: return PointerPhase::Moved;
    case TouchPhase::Stationary: return PointerPhase::Stationary;
    case TouchPhase::Ended: return PointerPhase::Ended;
    case TouchPhase::Canceled: return PointerPhase::Cancelled;
    }
    // Reached only by a value outside the enumeration.
    return PointerPhase::Stationary;
}

// This frame's pointers from the world's input system: every finger by its id (not the
// fingers of an emulated pinch), and the mouse while it is not itself playing a finger.
void ReadInputSystem(const InputSystem& in, std::vector<PointerSample>& out, std::vector<UiKey>& keys) {
    const PointerEmulation emulation = in.Emulation();
    for (int i = 0; i < in.TouchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        if (emulation == PointerEmulation::MouseToTouch &&
            (t.fingerId == InputSystem::kPinchTouchIds[0] || t.fingerId == InputSystem::kPinchTouchIds[1]))
            continue;
        out.push_back({t.fingerId, t.position, PhaseOf(t.phase), glm::vec2(0.0f)});
    }
    if (emulation == PointerEmulation::None) {
        PointerPhase phase = PointerPhase::Hover;
        // A press wins when press and release fall in the same frame. The release is not lost: the
        // next frame's sample is a hover, which ProcessSample treats as a release while the
        // pointer is still pressed.
        if (in.GetMouseButtonDown(0))
            phase = PointerPhase::Began;
        else if (in.GetMouseButtonUp(0))
            phase = PointerPhase::Ended;
        else if (in.GetMouseButton(0))
            phase = in.MouseDelta() != glm::vec2(0.0f) ? PointerPhase::Moved : PointerPhase::Stationary;
        out.push_back({kMousePointerId, in.MousePosition(), phase, in.ScrollDelta()});
    } else if (emulation == PointerEmulation::MouseToTouch && !in.FindTouch(InputSystem::kMouseTouchId)) {
        // While the button is up there is no emulated finger, so the mouse still reports hovering
        // and scrolling here.
        out.push_back({kMousePointerId, in.MousePosition(), PointerPhase::Hover, in.ScrollDelta()});
    }
    const std::pair<KeyCode, UiKey> editing[] = {{KeyCode::Backspace, UiKey::Backspace}, {KeyCode::Delete, UiKey::Delete},
                                                 {KeyCode::Return, UiKey::Return}, {KeyCode::Escape, UiKey::Escape}};
    // Keys of one frame are added in the order of the table, not in the order they were pressed.
    for (const auto& [code, key] : editing)
        if (in.GetKeyDown(code)) keys.push_back(key);
}

// A stable sort that never allocates (std::stable_sort takes a buffer); the lists are short.
template <typename It, typename Less>
void StableSortInPlace(It first, It last, Less less) {
    // Insertion sort: an item moves left only past items it is strictly less than, so equal ones
    // keep their order. `less` must be strict, and the cost grows with the square of the length.
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

// The tolerance is relative with a floor: 0.0001 for values up to 1, and 0.1 for values around
// 1000.
bool Near(float a, float b) { return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::max(std::abs(a), std::abs(b))); }

} // namespace

UiSystem::UiSystem() {
    SetUiPointerQuery(this);
    UiFrameFeed::Connect(); // the renderer draws these draw lists
}

UiSystem::~UiSystem() {
    // Another system may have taken over the query since, and its registration must survive.
    if (GetUiPointerQuery() == this) SetUiPointerQuery(nullptr);
}

// The draw lists hold raw canvas pointers, so they are dropped together with the world.
void UiSystem::OnWorldShutdown(World&) {
    pointers_.clear();
    drawLists_.clear();
    if (GetUiPointerQuery() == this) SetUiPointerQuery(nullptr);
}

void UiSystem::BeforeFrame(World& world) {
    // Taken again each frame, so with several worlds the system whose BeforeFrame ran last answers
    // pointer queries.
    SetUiPointerQuery(this);
    // Geometry comes before input, so that raycasts see canvases fitted to the current screen
    // size.
    UpdateCanvases(world);
    ProcessInput(world);
}

void UiSystem::AfterFrame(World& world) {
    // The order matters: drawing reads the rectangles that layout sets, and selectables update
    // before their graphics are turned into meshes.
    UpdateLayout(world);
    for (Selectable* s : Selectable::AllSelectables())
        if (&s->GetWorld() == &world) s->UpdateVisualState(false);
    BuildDrawLists(world);
}

// Replaces `out` with this world's enabled root canvases, lowest sorting order first. Equal orders
// keep their place in AllCanvases, which decides who lies on top.
void UiSystem::RootCanvases(World& world, std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : Canvas::AllCanvases())
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    StableSortInPlace(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
}

void UiSystem::UpdateCanvases(World& world) {
    RootCanvases(world, roots_);
    const glm::vec2 screen{float(Screen::Width()), float(Screen::Height())};
    for (Canvas* c : roots_) c->UpdateGeometry(screen);
}

void UiSystem::UpdateLayout(World& world) {
    // Done again although BeforeFrame did it, because canvases or the screen may have changed
    // during the frame. It also refills `roots_` for the loop below.
    UpdateCanvases(world);
    for (Canvas* c : roots_) {
        RectTransform& rt = c->Rect();
        rt.Refresh();
        LayoutRebuilder::Rebuild(rt);
    }
}

// ---------------------------------------------------------------- raycasts

void UiSystem::CollectHits(World& world, glm::vec2 screen, std::vector<Hit>& hits) {
    hits.clear();
    RootCanvases(world, roots_);
    int canvasIndex = 0;
    std::vector<Canvas*>& queue = queue_;
    std::vector<Canvas*>& nested = nested_;
    for (Canvas* root : roots_) {
        const Ray ray = root->ScreenPointToRay(screen);
        Camera* camera = root->EventCamera();
        // Without an event camera the canvas is ranked as an overlay, whatever its own mode.
        const RenderMode mode = camera ? root->GetRenderMode() : RenderMode::ScreenSpaceOverlay;
        queue.assign(1, root);
        // The queue grows while it is read, since nested canvases are appended behind the current
        // one. Hence the index: an iterator would not survive the insertion.
        for (std::size_t qi = 0; qi < queue.size(); ++qi) {
            Canvas& drawing = *queue[qi];
            const Transform& space = drawing.Owner().GetTransform();
            const glm::mat4 toCanvas = space.WorldToLocalMatrix();
            int drawIndex = 0;
            auto visit = [&](Graphic& g, const WalkState& st) {
                // Counted before any test, so it is the graphic's place in draw order; gaps do no
                // harm.
                ++drawIndex;
                if (!g.RaycastTarget() || !st.blocks) return;
                const Transform& t = g.Owner().GetTransform();
                const glm::vec3 normal = t.Forward();
                const float denom = glm::dot(ray.direction, normal);
                // The ray runs parallel to the graphic's plane, and dividing by a value this small
                // would give a useless distance.
                if (std::abs(denom) < 1e-8f) return;
                // Distance along the ray to the graphic's plane. With the origin at z = -10, the
                // plane at z = 0 and both direction and normal along +z it is 10 / 1 = 10. A
                // negative result lies behind the origin.
                const float dist = glm::dot(t.Position() - ray.origin, normal) / denom;
                if (dist < 0.0f) return;
                const glm::vec3 world = ray.GetPoint(dist);
                const glm::vec3 local = t.InverseTransformPoint(world);
                // The rectangle is tested in the graphic's own space, which also handles rotated
                // ones, while the clip below is tested in canvas space, where Walk gathered it.
                if (!g.Rect().GetRect().Contains(glm::vec2(local)) || !g.IsRaycastLocationValid(glm::vec2(local))) return;
                if (st.clipped && !st.clip.Contains(glm::vec2(toCanvas * glm::vec4(world, 1.0f)))) return;
                // The keys for sorting, larger meaning nearer to the user. Overlays have tier 2,
                // camera canvases 1 and world-space ones 0. Camera canvases compare camera depth
                // before sorting order.
                Hit h{&g.Owner(), 2, float(drawing.SortingOrder()), 0.0f, canvasIndex, drawIndex};
                if (mode == RenderMode::ScreenSpaceCamera) {
                    h.tier = 1;
                    h.a = camera->Depth();
                    h.b = float(drawing.SortingOrder());
                } else if (mode == RenderMode::WorldSpace) {
                    h.tier = 0;
                    h.a = float(drawing.SortingOrder());
                    // Negated so that nearer ranks higher: a hit at distance 3 gives -3, which
                    // beats -8.
                    h.b = -dist;
                }
                hits.push_back(h);
            };
            nested.clear();
            Walk(drawing.Owner(), drawing, space, StartState(drawing), nested, visit);
            queue.insert(queue.end(), nested.begin(), nested.end());
            ++canvasIndex;
        }
    }
    // Sorts topmost first by comparing the keys in turn. An overlay hit with sorting order 0 beats
    // a camera canvas of any depth, since the tier decides first. When all else is equal, the
    // later canvas and then the later drawn graphic win.
    StableSortInPlace(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
        return std::tie(x.tier, x.a, x.b, x.canvasIndex, x.drawIndex) >
               std::tie(y.tier, y.a, y.b, y.canvasIndex, y.drawIndex);
    });
    (void)world;
}

SceneObject* UiSystem::Raycast(World& world, glm::vec2 screen) {
    CollectHits(world, screen, hits_);
    return hits_.empty() ? nullptr : hits_.front().object;
}

void UiSystem::RaycastAll(World& world, glm::vec2 screen, std::vector<SceneObject*>& out) {
    CollectHits(world, screen, hits_);
    out.clear();
    // An object with several graphics under the point is listed once, at the place of its topmost
    // hit.
    for (const Hit& h : hits_)
        if (std::find(out.begin(), out.end(), h.object) == out.end()) out.push_back(h.object);
}

// ---------------------------------------------------------------- pointer events

bool UiSystem::IsPointerOverUi(int pointerId) const {
    for (const auto& [id, over] : overThisFrame_)
        if (id == pointerId) return over;
    // The mouse may have had no sample of its own this frame, for example while it plays a finger.
    // Then the first other pointer answers, and failing that the mouse's last raycast result.
    if (pointerId == kMousePointerId) {
        for (const auto& [id, over] : overThisFrame_)
            if (id != kMousePointerId) return over;
        auto it = pointers_.find(pointerId);
        return it != pointers_.end() && it->second.data.pointerCurrentRaycast.Get() != nullptr;
    }
    return false;
}

const PointerEventData* UiSystem::Pointer(int pointerId) const {
    // A finger's entry is erased once its release is handled, so the result is null from then on.
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

bool UiSystem::WantsTextInput() const {
    const EventSystem* es = EventSystem::Current();
    if (!es || !es->Selected()) return false;
    // Only the selected object itself counts; its parents are not searched.
    for (const auto& c : es->Selected()->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<const ITextInputHandler*>(c.get())) return true;
    return false;
}

void UiSystem::ProcessInput(World& world) {
    overThisFrame_.clear();
    polled_.clear();
    // A custom source replaces the input system completely, so the editing keys are not read from
    // it either.
    if (source_)
        source_(polled_);
    else if (const InputSystem* in = world.GetSystem<InputSystem>())
        ReadInputSystem(*in, polled_, keys_);
    polled_.insert(polled_.end(), queued_.begin(), queued_.end());
    // Emptied before any handler runs, so samples queued by a handler wait for the next call.
    queued_.clear();
    EventSystem* es = EventSystem::CurrentOf(world);
    if (!es) {
        // Dropped rather than kept, so old typing does not reach a field selected later.
        text_.clear();
        keys_.clear();
        return;
    }
    // Pointers go first, so text typed in the frame of a press goes to the object which that press
    // selected.
    for (const PointerSample& s : polled_) ProcessSample(world, *es, s);

    if (!text_.empty() || !keys_.empty()) {
        // The target is read once: all text, then all keys, go to it even if a handler changes the
        // selection. Without a selection they are discarded.
        if (SceneObject* target = es->Selected()) {
            if (!text_.empty())
                Execute<ITextInputHandler>(world, target, "OnTextInput",
                                           [&](ITextInputHandler& h) { h.OnTextInput(text_); });
            for (UiKey key : keys_)
                Execute<ITextInputHandler>(world, target, "OnKey", [&](ITextInputHandler& h) { h.OnKey(key); });
        }
        text_.clear();
        keys_.clear();
    }
}

void UiSystem::ProcessSample(World& world, EventSystem& es, const PointerSample& sample) {
    PointerState& st = pointers_[sample.pointerId];
    PointerEventData& d = st.data;
    d.pointerId = sample.pointerId;
    // The first sample has no earlier position. A finger landing at (300, 200) would otherwise
    // report a move of that size.
    d.delta = st.seen ? sample.position - d.position : glm::vec2(0.0f);
    st.seen = true;
    d.position = sample.position;
    d.scrollDelta = sample.scrollDelta;
    d.used = false;

    SceneObject* hit = Raycast(world, sample.position);
    d.pointerCurrentRaycast = hit;
    bool recorded = false;
    // Keeps one entry per pointer; with several samples in a frame the last one decides.
    for (auto& [id, over] : overThisFrame_)
        if (id == sample.pointerId) over = hit != nullptr, recorded = true;
    if (!recorded) overThisFrame_.emplace_back(sample.pointerId, hit != nullptr);

    // Hovering while pressed means that the release was not seen, so it is treated as an ordinary
    // release and may still click.
    const bool released = sample.phase == PointerPhase::Ended || sample.phase == PointerPhase::Cancelled ||
                          (sample.phase == PointerPhase::Hover && d.pressed);
    if (sample.phase == PointerPhase::Began) {
        if (d.pressed) Release(world, st, hit, true); // the release was never reported
        Press(world, es, st, hit);
    } else if (!released) {
        EnterExit(world, st, hit);
        Drag(world, es, st);
    } else {
        // The last movement is delivered before the release, so a running drag ends at the final
        // position. A drag does not begin here.
        if (d.dragging && d.delta != glm::vec2(0.0f)) Drag(world, es, st);
        Release(world, st, hit, sample.phase == PointerPhase::Cancelled);
    }

    if (sample.scrollDelta != glm::vec2(0.0f))
        if (SceneObject* target = FindHandler<IScrollHandler>(hit))
            Execute<IScrollHandler>(world, target, "OnScroll", [&](IScrollHandler& h) { h.OnScroll(d); });

    if (released) {
        // A lifted finger leaves everything it was over and is forgotten, whereas the mouse goes
        // on hovering. The erase ends the life of `st` and `d`, so nothing may use them after it.
        if (sample.pointerId != kMousePointerId) {
            EnterExit(world, st, nullptr);
            pointers_.erase(sample.pointerId);
        } else {
            EnterExit(world, st, hit);
        }
    }
}

void UiSystem::Press(World& world, EventSystem& es, PointerState& st, SceneObject* hit) {
    PointerEventData& d = st.data;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.0f);
    d.dragging = false;
    // Restored for each press; a handler of OnInitializePotentialDrag can clear it to start
    // dragging at the first movement.
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = hit;
    d.pressed = true;
    // Enter events precede the press, which matters for fingers, as they have not hovered before.
    EnterExit(world, st, hit);

    // A press elsewhere ends the selection; a selectable that takes the press selects itself.
    if (es.Selected() && FindHandler<ISelectHandler>(hit) != es.Selected()) es.SetSelected(nullptr);

    SceneObject* down = FindHandler<IPointerDownHandler>(hit);
    // Without a down handler the click handler is remembered instead, so that Release can match
    // it.
    SceneObject* press = down ? down : FindHandler<IPointerClickHandler>(hit);
    const double now = world.GetTime().unscaledTime;
    if (press && press == d.pointerPress.Get() && now - d.clickTime < 0.3)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = press;
    d.rawPointerPress = hit;
    if (down) Execute<IPointerDownHandler>(world, down, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(d); });

    // Looked up apart from the press, so the two may be different objects; Drag settles which one
    // keeps the pointer.
    SceneObject* drag = FindHandler<IDragHandler>(hit);
    d.pointerDrag = drag;
    if (drag)
        Execute<IInitializePotentialDragHandler>(world, drag, "OnInitializePotentialDrag",
                                                 [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void UiSystem::Drag(World& world, EventSystem& es, PointerState& st) {
    PointerEventData& d = st.data;
    SceneObject* drag = d.pointerDrag.Get();
    if (!d.pressed || !drag) return;
    const bool moving = d.delta != glm::vec2(0.0f);
    if (!d.dragging && moving) {
        const float threshold = float(es.DragThreshold());
        // With a threshold of 10 and a press at (100, 100), moving to (105, 105) is about 7.1 and
        // waits, while (106, 108) is exactly 10 and begins the drag.
        if (!d.useDragThreshold || glm::length(d.position - d.pressPosition) >= threshold) {
            Execute<IBeginDragHandler>(world, drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            // Set after the handlers, so they still see `dragging` as false.
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // Read again through the handle, because OnBeginDrag may have destroyed or replaced the
    // object.
    drag = d.pointerDrag.Get();
    if (SceneObject* press = d.pointerPress.Get(); press != drag) {
        // The drag belongs to something else (a list under a tile): the press ends without a click.
        if (press) Execute<IPointerUpHandler>(world, press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        // Clearing the press keeps Release from sending a second OnPointerUp or a click. When
        // press and drag are the same object this is skipped, and it stays eligible for a click.
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // The movement that starts a drag is also its first OnDrag.
    if (moving && drag) Execute<IDragHandler>(world, drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void UiSystem::Release(World& world, PointerState& st, SceneObject* hit, bool cancelled) {
    PointerEventData& d = st.data;
    SceneObject* press = d.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(world, press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // The up handler may have destroyed the object, so the handle is read again.
    press = d.pointerPress.Get();
    // A click needs its handler under the pointer to be the object that took the press: pressing
    // one button and releasing over another clicks neither.
    if (!cancelled && press && d.eligibleForClick && press == FindHandler<IPointerClickHandler>(hit))
        Execute<IPointerClickHandler>(world, press, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    // A cancelled drag gets its OnEndDrag too, so handlers can tidy up.
    if (d.dragging)
        if (SceneObject* drag = d.pointerDrag.Get())
            Execute<IEndDragHandler>(world, drag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Reset only after all the events, so that handlers still find the press and drag data.
    d.pressed = false;
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
}

// Sends exits and enters for the object under the pointer and its ancestors. Moving between two
// buttons of one panel exits the first and enters the second; the shared panel hears nothing.
void UiSystem::EnterExit(World& world, PointerState& st, SceneObject* target) {
    PointerEventData& d = st.data;
    SceneObject* old = d.pointerEnter.Get();
    if (target && old == target) return;
    SceneObject* common = nullptr;
    if (!target || !old) {
        // Also taken when the old target was destroyed. Its parent chain is gone then, but the
        // recorded handles still let the surviving ancestors get their exit. The list is copied
        // first because `hovered` is emptied before the handlers run.
        std::vector<Handle<SceneObject>>& exiting = exiting_;
        exiting.assign(st.hovered.begin(), st.hovered.end());
        st.hovered.clear();
        for (const auto& h : exiting)
            if (SceneObject* o = h.Get())
                Execute<IPointerExitHandler>(world, o, "OnPointerExit", [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        d.pointerEnter = nullptr;
        if (!target) return;
    } else {
        // Finds the nearest ancestor shared by both, which may be one of the two objects
        // themselves.
        for (SceneObject* a = target; a && !common; a = a->Parent())
            for (SceneObject* b = old; b; b = b->Parent())
                if (a == b) {
                    common = a;
                    break;
                }
        for (SceneObject* o = old; o && o != common; o = o->Parent())
            Execute<IPointerExitHandler>(world, o, "OnPointerExit", [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
    }
    d.pointerEnter = target;
    for (SceneObject* o = target; o && o != common; o = o->Parent())
        Execute<IPointerEnterHandler>(world, o, "OnPointerEnter", [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
    st.hovered.clear();
    // The whole chain is recorded, from the target up to the root, for the exits of a later call.
    for (SceneObject* o = target; o; o = o->Parent()) st.hovered.emplace_back(o);
}

// ---------------------------------------------------------------- drawing

void UiSystem::BuildDrawLists(World& world) {
    RootCanvases(world, roots_);
    // Entries are reused from the last frame, and their vertex and batch lists are only cleared,
    // which avoids allocating them anew.
    drawCount_ = 0;
    const float dt = world.GetTime().unscaledDeltaTime;
    std::vector<Canvas*>& queue = queue_;
    std::vector<Canvas*>& nested = nested_;
    for (Canvas* root : roots_) {
        // A camera canvas without a camera is drawn as an overlay; a world-space one keeps its
        // mode.
        Camera* camera = root->GetRenderMode() == RenderMode::ScreenSpaceOverlay ? nullptr : root->EventCamera();
        const RenderMode mode = (root->GetRenderMode() == RenderMode::ScreenSpaceCamera && !camera)
                                    ? RenderMode::ScreenSpaceOverlay
                                    : root->GetRenderMode();
        const float pixelsPerUnit = root->ScaleFactor();
        queue.assign(1, root);
        for (std::size_t qi = 0; qi < queue.size(); ++qi) {
            Canvas& drawing = *queue[qi];
            // The list grows only here, before `out` is taken, so the reference holds throughout
            // the walk.
            if (drawLists_.size() <= drawCount_) drawLists_.emplace_back();
            UiCanvasDraw& out = drawLists_[drawCount_++];
            out.canvas = &drawing;
            out.mode = mode;
            out.camera = camera;
            out.sortingOrder = drawing.SortingOrder();
            out.layer = drawing.Owner().Layer();
            out.canvasToWorld = drawing.CanvasToWorld();
            out.vertices.clear();
            out.batches.clear();
            const Transform& space = drawing.Owner().GetTransform();
            const glm::mat4 toCanvas = glm::inverse(out.canvasToWorld);

            auto visit = [&](Graphic& g, const WalkState& st) {
                // Comes before the mesh is built, so the mesh can use this frame's tint, and runs
                // even for graphics that are clipped away.
                g.AdvanceTint(dt);
                mesh_.Clear();
                detail::Guarded(&g, "PopulateMesh", [&] { g.PopulateMesh(mesh_, pixelsPerUnit); });
                if (mesh_.Quads().empty()) return;
                const glm::mat4 m = toCanvas * g.Owner().GetTransform().LocalToWorldMatrix();
                for (const UiMesh::Quad& q : mesh_.Quads()) {
                    glm::vec3 p[4];
                    glm::vec2 uv[4];
                    for (int i = 0; i < 4; ++i) {
                        p[i] = glm::vec3(m * glm::vec4(q.position[i], 0.0f, 1.0f));
                        uv[i] = q.uv[i];
                    }
                    if (st.clipped) {
                        // Corners run bottom-left, top-left, top-right, bottom-right. The last two
                        // tests demand a real width and height, which keeps the divisions below
                        // from dividing by zero. Other quads keep their shape, and the batch
                        // carries the clip.
                        const bool aligned = Near(p[0].x, p[1].x) && Near(p[2].x, p[3].x) && Near(p[0].y, p[3].y) &&
                                             Near(p[1].y, p[2].y) && !Near(p[0].x, p[3].x) && !Near(p[0].y, p[1].y);
                        glm::vec2 lo{p[0]}, hi{p[0]};
                        for (int i = 1; i < 4; ++i) {
                            lo = glm::min(lo, glm::vec2(p[i]));
                            hi = glm::max(hi, glm::vec2(p[i]));
                        }
                        const engine::Rect bounds = engine::Rect::MinMax(lo, hi);
                        if (!bounds.Overlaps(st.clip)) continue;
                        if (aligned) {
                            // Cut the rectangle to the clip: each corner keeps its side, its UV is interpolated.
                            const engine::Rect cut = bounds.Intersect(st.clip);
                            // Copies, because `p` and `uv` are overwritten corner by corner while
                            // all the original corners are still needed.
                            const glm::vec3 o[4] = {p[0], p[1], p[2], p[3]};
                            const glm::vec2 ouv[4] = {uv[0], uv[1], uv[2], uv[3]};
                            for (int i = 0; i < 4; ++i) {
                                // The side is chosen by position, not by index, so mirrored quads
                                // work too. For a quad from x = 0 to 100 cut at 25, the left
                                // corners move to 25, `s` is 0.25, and a u running from 0 to 1
                                // becomes 0.25 there.
                                const float x = Near(o[i].x, lo.x) ? cut.x : cut.Max().x;
                                const float y = Near(o[i].y, lo.y) ? cut.y : cut.Max().y;
                                const float s = (x - o[0].x) / (o[3].x - o[0].x);
                                const float t = (y - o[0].y) / (o[1].y - o[0].y);
                                const glm::vec2 bottom = ouv[0] + (ouv[3] - ouv[0]) * s;
                                const glm::vec2 top = ouv[1] + (ouv[2] - ouv[1]) * s;
                                p[i] = {x, y, o[i].z};
                                uv[i] = bottom + (top - bottom) * t;
                            }
                        }
                    }
                    const glm::vec4 color{q.color.r, q.color.g, q.color.b, q.color.a * st.alpha};
                    UiBatch* batch = out.batches.empty() ? nullptr : &out.batches.back();
                    // Only the last batch may be extended, as joining an earlier one would change
                    // the draw order. Textures A, A, B, A under the same clip give three batches.
                    if (!batch || !(batch->texture == q.texture) || batch->clipped != st.clipped ||
                        (st.clipped && !(batch->clip == st.clip))) {
                        out.batches.push_back({q.texture, st.clipped, st.clip, std::uint32_t(out.vertices.size()), 0});
                        // Taken again because push_back may have moved the batches.
                        batch = &out.batches.back();
                    }
                    for (int i = 0; i < 4; ++i) out.vertices.push_back({p[i], uv[i], color});
                    batch->vertexCount += 4;
                }
            };
            nested.clear();
            Walk(drawing.Owner(), drawing, space, StartState(drawing), nested, visit);
            queue.insert(queue.end(), nested.begin(), nested.end());
        }
    }
    // Drops the entries left over from a frame with more canvases.
    drawLists_.resize(drawCount_);
    // Overlays go last and so end up on top: an overlay of order 0 follows a camera canvas of
    // order 50. Within each kind the lower order comes first, and ties keep the order in which
    // they were built.
    StableSortInPlace(drawLists_.begin(), drawLists_.end(), [](const UiCanvasDraw& a, const UiCanvasDraw& b) {
        const bool ao = a.mode == RenderMode::ScreenSpaceOverlay, bo = b.mode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return !ao;
        return a.sortingOrder < b.sortingOrder;
    });
}

} // namespace engine
