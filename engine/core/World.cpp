/*
 * Runs the world's frame loop and owns its objects, systems, routines and scene changes. Step
 * advances the clocks and then calls physics, first frames, frame calls, routines, late calls and
 * destruction in a fixed order. Callbacks may change the tree at nearly any point, so walks work
 * on snapshots, handles and indices, and structural changes are postponed: list slots are nulled
 * and compacted later, new systems wait for the current walk to end, and destroyed objects stay in
 * graveyard_ until the frame is over. Construction batches hold back lifecycle calls until the
 * outermost EndConstruction.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RoutineRecord.h"
#include "engine/core/internal/Guarded.h"

namespace engine {

// The first world built claims this, Step claims it again for the world being stepped, and a
// destructor clears it only if it still points to that world.
World* World::current_ = nullptr;

namespace {
// The part of a scratch stack that one walk uses. Walks nest (a lifecycle call may activate or
// destroy other objects), each above the one it interrupts, and give their part back when they
// end, so the stack keeps its capacity and a steady frame allocates nothing. Entries are read
// by index: a nested walk may move the storage.
template <typename T>
class ScratchPart {
public:
    // The current size marks where this part begins; whatever lies below belongs to the walks it
    // interrupted.
    explicit ScratchPart(std::vector<T>& stack) : stack_(stack), begin_(stack.size()) {}
    // Cutting back to begin_ is right only when parts end in reverse order of their creation,
    // which holds as long as they are local variables.
    ~ScratchPart() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(begin_), stack_.end()); }
    ScratchPart(const ScratchPart&) = delete;
    ScratchPart& operator=(const ScratchPart&) = delete;

    void Add(T value) { stack_.push_back(std::move(value)); }
    std::size_t Size() const { return stack_.size() - begin_; }
    // The reference is good only until something is added to the stack, here or in a nested walk.
    T& operator[](std::size_t i) { return stack_[begin_ + i]; }
    std::vector<T>& Stack() { return stack_; }

private:
    std::vector<T>& stack_;
    std::size_t begin_;
};
} // namespace

// Builds the log prefix from the object's path; a null `where`, as passed for systems, gives
// "world".
void detail::LogCallException(const Object* where, const char* call, const char* what) {
    std::string path = "world";
    if (auto* c = dynamic_cast<const Component*>(where))
        path = c->Path();
    else if (auto* o = dynamic_cast<const SceneObject*>(where))
        path = o->Path();
    Log::Error(path + ": " + call + ": " + what);
}

template <typename F>
void World::ForEachSystem(const char* call, F&& fn) {
    // While the count is above zero InsertSystem queues new systems, because inserting into
    // systems_ would invalidate this loop. With nested walks the inner flush does nothing and the
    // outermost one adds them.
    ++walkingSystems_;
    for (auto& s : systems_) detail::Guarded(nullptr, call, [&] { fn(*s.system); });
    --walkingSystems_;
    FlushPendingSystems();
}

World::World() {
    if (!current_) current_ = this;
    // Joining a call list needs no reallocation until it holds more than 1024 slots.
    for (auto& list : lists_) list.reserve(1024);
}

World::~World() {
    ++constructionDepth_; // nothing new starts while the world is torn down
    // A copy, since DestroyNow removes roots from rootViews_. A root destroyed by another's
    // callback stays in memory in the graveyard, so its pointer here can still be tested.
    std::vector<SceneObject*> roots = rootViews_;
    for (SceneObject* root : roots) DestroyNow(*root);
    // Coroutine frames still alive are destroyed while the rest of the world exists, as their
    // locals may refer to it.
    for (auto& r : routines_)
        if (r->active) r->root = Task();
    FreeGraveyard();
    FlushPendingSystems();
    // The shutdown calls all run before the first system is deleted.
    for (auto& s : systems_) detail::Guarded(nullptr, "OnWorldShutdown", [&] { s.system->OnWorldShutdown(*this); });
    systems_.clear();
    if (current_ == this) current_ = nullptr;
}

World* World::Current() { return current_; }
void World::MakeCurrent() { current_ = this; }

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    // A parent that is being destroyed takes no new children; the object becomes a root instead.
    if (parent && !parent->destroying_) {
        raw->parent_ = parent;
        parent->childViews_.push_back(raw);
        parent->children_.push_back(std::move(object));
    } else {
        AdoptRoot(std::move(object));
    }
    if (constructionDepth_ > 0) {
        raw->constructing_ = true;
        // Only the top of a new subtree is recorded. If A is created and then B under A, just A
        // goes in, because EndConstruction reaches B through it.
        if (!parent || !parent->constructing_) constructed_.push_back(raw);
    } else {
        SyncLifecycle(*raw);
    }
    return *raw;
}

void World::AdoptRoot(std::unique_ptr<SceneObject> object) {
    object->parent_ = nullptr;
    // The plain pointer has to be taken before the next line moves the owner away.
    rootViews_.push_back(object.get());
    roots_.push_back(std::move(object));
}

// Hands ownership to the caller: letting the returned pointer go out of scope deletes the object
// and its subtree. The result is null if the object is in neither list.
std::unique_ptr<SceneObject> World::DetachFromParent(SceneObject& object) {
    auto& owners = object.parent_ ? object.parent_->children_ : roots_;
    auto& views = object.parent_ ? object.parent_->childViews_ : rootViews_;
    std::unique_ptr<SceneObject> owned;
    for (auto it = owners.begin(); it != owners.end(); ++it) {
        if (it->get() == &object) {
            owned = std::move(*it);
            owners.erase(it);
            break;
        }
    }
    std::erase(views, &object);
    object.parent_ = nullptr;
    return owned;
}

SceneObject* World::FindObject(std::string_view path) const {
    // For "Ship/Turret/Gun" the head is "Ship" and the root's Find gets "Turret/Gun". Roots may
    // share a name, so a root without the rest of the path does not end the search.
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (SceneObject* root : rootViews_) {
        if (root->Name() != head || root->destroying_) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void World::Reparent(SceneObject& object, SceneObject* parent, bool keepWorldPose) {
    if (parent == object.parent_ || object.destroying_) return;
    // Walks from the new parent to its root, the object itself included. A cycle would make the
    // loops that climb parent_ endless.
    for (SceneObject* p = parent; p; p = p->parent_) {
        if (p == &object) {
            Log::Error(object.Path() + ": cannot be made a child of its own descendant " + parent->Path());
            return;
        }
    }
    Transform& t = object.transform_;
    // World values depend on the old parents, so they are read before the object is detached.
    const glm::vec3 position = t.Position();
    const glm::quat rotation = t.Rotation();
    const glm::vec3 scale = t.LossyScale();

    std::unique_ptr<SceneObject> owned = DetachFromParent(object);
    if (parent) {
        object.parent_ = parent;
        parent->childViews_.push_back(&object);
        parent->children_.push_back(std::move(owned));
    } else {
        AdoptRoot(std::move(owned));
    }
    if (keepWorldPose) {
        const glm::vec3 parentScale = parent ? parent->transform_.LossyScale() : glm::vec3(1.0f);
        glm::vec3 local = scale;
        // Divides the old world scale by the new parent's: 6 under a parent of 2 becomes 3. An
        // axis where the parent's scale is practically zero keeps the world value, avoiding a
        // division by zero.
        for (int i = 0; i < 3; ++i) local[i] = std::abs(parentScale[i]) > 1e-12f ? scale[i] / parentScale[i] : scale[i];
        t.SetLocalScale(local);
        t.SetRotation(rotation);
        t.SetPosition(position);
    }
    if (object.constructing_) {
        // The object may have left the recorded top that covered it, so it becomes a top of its
        // own; otherwise its constructing_ flag might stay set. Being covered twice does no harm.
        constructed_.push_back(&object);
        return;
    }
    // The new parent may be active where the old one was not, or the reverse, so created, enabled
    // or disabled calls can follow.
    SyncLifecycle(object);
}

void World::KeepAcrossLoads(SceneObject& root) {
    // The flag matters on roots alone, because SwitchScene looks at nothing deeper. The recursion
    // ends after one step, as Root() has no parent.
    if (root.parent_) {
        Log::Warning(root.Path() + ": only root objects can be kept across scene loads; keeping its root");
        KeepAcrossLoads(root.Root());
        return;
    }
    root.keepAcrossLoads_ = true;
}

void World::BeginConstruction() { ++constructionDepth_; }

void World::EndConstruction() {
    // An unmatched call is ignored, and an inner End just lowers the depth.
    if (constructionDepth_ == 0) return;
    if (--constructionDepth_ > 0) return;
    // Handles replace the plain pointers because the lifecycle calls below may destroy later tops.
    // constructed_ is emptied first, so a construction begun inside those calls collects its own
    // tops.
    ScratchPart<Handle<SceneObject>> tops(topScratch_);
    for (SceneObject* o : constructed_) tops.Add(o);
    constructed_.clear();
    // All flags are cleared before the first sync, so a callback in one subtree finds the other
    // subtrees of the batch ready too.
    for (std::size_t i = 0; i < tops.Size(); ++i) {
        if (!tops[i]) continue;
        ScratchPart<SceneObject*> subtree(objectScratch_);
        CollectSubtree(*tops[i], subtree.Stack());
        for (std::size_t j = 0; j < subtree.Size(); ++j) subtree[j]->constructing_ = false;
    }
    for (std::size_t i = 0; i < tops.Size(); ++i) {
        SceneObject* top = tops[i].Get();
        // A top that a callback has meanwhile put under an object still under construction is left
        // to the end of that construction.
        if (top && (!top->parent_ || !top->parent_->constructing_)) SyncLifecycle(*top);
    }
}

// Appends `top` and its descendants depth first, each parent before its children, children in order.
void World::CollectSubtree(SceneObject& top, std::vector<SceneObject*>& out) {
    out.push_back(&top);
    for (SceneObject* child : top.childViews_) CollectSubtree(*child, out);
}

// ---------------------------------------------------------------- lifecycle

void World::SyncLifecycle(SceneObject& top) {
    if (top.constructing_ || top.destroying_) return;
    ScratchPart<SceneObject*> subtree(objectScratch_);
    CollectSubtree(top, subtree.Stack());
    // Effective flags first, so every call below sees the final state of the tree.
    for (std::size_t i = 0; i < subtree.Size(); ++i) {
        SceneObject* o = subtree[i];
        // Parents come before children in the list, so the parent's flag is already up to date
        // here.
        const bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
        o->activeInHierarchy_ = o->activeSelf_ && parentActive && !o->destroying_;
    }
    // The components are captured before any callback runs; from then on only handles are used,
    // since a call may destroy a later component. The plain object pointers are not touched again.
    ScratchPart<Handle<Component>> components(componentScratch_);
    for (std::size_t i = 0; i < subtree.Size(); ++i)
        for (auto& c : subtree[i]->components_) components.Add(c.get());
    // All created calls of the tree, then all enabled and disabled calls.
    for (std::size_t i = 0; i < components.Size(); ++i) {
        Component* c = components[i].Get();
        // Components in inactive objects stay uncreated until a later sync finds the object
        // active.
        if (!c || c->created_ || c->destroying_ || !c->owner_->activeInHierarchy_) continue;
        // Set before the call, so that a nested sync from inside OnCreated does not call it again.
        c->created_ = true;
        detail::Guarded(c, "OnCreated", [c] { c->OnCreated(); });
    }
    for (std::size_t i = 0; i < components.Size(); ++i) {
        Component* c = components[i].Get();
        if (!c || c->destroying_) continue;
        // Worked out per component at its turn, because earlier calls may have changed the flags.
        // A disabled component on an active object is created but not enabled.
        const bool should = c->created_ && c->enabled_ && c->owner_->activeInHierarchy_;
        if (should && !c->activeEnabled_)
            EnableComponent(*c);
        else if (!should && c->activeEnabled_)
            DisableComponent(*c);
    }
}

// Brings one component up to date without walking the tree. It can create and enable but does not
// disable; SetComponentEnabled and SyncLifecycle do that.
void World::SyncComponent(Component& c) {
    SceneObject& o = *c.owner_;
    if (o.constructing_ || o.destroying_ || !o.activeInHierarchy_) return;
    Handle<Component> h(&c);
    if (!c.created_) {
        c.created_ = true;
        detail::Guarded(&c, "OnCreated", [&c] { c.OnCreated(); });
    }
    // OnCreated may have destroyed or disabled the component or deactivated its object, so the
    // conditions are tested again.
    if (h && !c.destroying_ && c.enabled_ && o.activeInHierarchy_ && !c.activeEnabled_) EnableComponent(c);
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // The wish is already stored in enabled_; for a component not yet created, the sync that
    // creates it acts on it.
    if (!c.owner_ || c.owner_->constructing_ || !c.created_ || c.destroying_) return;
    const bool should = enabled && c.owner_->activeInHierarchy_;
    if (should && !c.activeEnabled_)
        EnableComponent(c);
    else if (!should && c.activeEnabled_)
        DisableComponent(c);
}

void World::EnableComponent(Component& c) {
    // Set before the call so that OnEnabled can start routines, which StartRoutine refuses on an
    // inactive component.
    c.activeEnabled_ = true;
    detail::Guarded(&c, "OnEnabled", [&c] { c.OnEnabled(); });
    // OnEnabled may have disabled or destroyed its own component, which then gets no pending
    // start. The frame number lets RunFirstFrames hold it back until a later frame.
    if (c.activeEnabled_ && c.IsAlive()) pendingStarts_.push_back({Handle<Component>(&c), time_.frameCount});
}

void World::DisableComponent(Component& c) {
    // Cleared first: OnDisabled can then neither start routines on this component nor trigger a
    // second disable. By the time it runs, list slots are given up and waiting routines are gone.
    c.activeEnabled_ = false;
    LeaveLists(c);
    if (c.routineCount_ > 0) StopRoutinesOf(c);
    detail::Guarded(&c, "OnDisabled", [&c] { c.OnDisabled(); });
}

void World::JoinLists(Component& c) {
    // Must keep the order of the CallList values, since the same index picks the mask bit, the
    // list and the stored slot.
    static constexpr std::uint8_t bits[3] = {Component::kFrameCall, Component::kLateCall, Component::kPhysicsCall};
    for (int l = 0; l < 3; ++l) {
        // A slot of 0 or more means already joined, so a component with two pending starts still
        // gets one entry per list.
        if (!(c.callMask_ & bits[l]) || c.listIndex_[l] >= 0) continue;
        c.listIndex_[l] = static_cast<std::int32_t>(lists_[l].size());
        lists_[l].push_back(&c);
    }
}

void World::LeaveLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (c.listIndex_[l] < 0) continue;
        // The slot is nulled, not erased: erasing would shift the entries behind it, making a
        // running walk skip one and their stored indices wrong.
        lists_[l][static_cast<std::size_t>(c.listIndex_[l])] = nullptr;
        c.listIndex_[l] = -1;
        listDirty_[l] = true;
    }
}

void World::RunList(CallList list) {
    static constexpr const char* names[3] = {"OnFrame", "OnLateFrame", "OnPhysicsStep"};
    auto& entries = lists_[list];
    // Fixed up front, so components that join during the walk wait for the next one. Access by
    // index survives growth of the vector.
    const std::size_t n = entries.size();
    ++iterating_[list];
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = entries[i];
        if (!c) continue;
        // An exception costs only the component that threw; the walk goes on with the next.
        try {
            switch (list) {
            case kFrameList: c->OnFrame(); break;
            case kLateList: c->OnLateFrame(); break;
            case kPhysicsList: c->OnPhysicsStep(); break;
            }
        } catch (const std::exception& ex) {
            detail::LogCallException(c, names[list], ex.what());
        } catch (...) {
            detail::LogCallException(c, names[list], "unknown exception");
        }
    }
    --iterating_[list];
    CompactList(list);
}

void World::CompactList(CallList list) {
    // An outer walk still relies on the positions, so the holes stay and the dirty flag stays set
    // until no walk is running.
    if (!listDirty_[list] || iterating_[list] > 0) return;
    auto& entries = lists_[list];
    std::size_t w = 0;
    for (std::size_t r = 0; r < entries.size(); ++r) {
        if (!entries[r]) continue;
        // Keeps the order while closing holes: [A, null, B] becomes [A, B], and B's stored index
        // goes from 2 to 1.
        entries[w] = entries[r];
        entries[w]->listIndex_[list] = static_cast<std::int32_t>(w);
        ++w;
    }
    entries.resize(w);
    listDirty_[list] = false;
}

void World::RunFirstFrames() {
    if (pendingStarts_.empty()) return;
    const std::uint64_t frame = time_.frameCount;
    // Those enabled before this frame are due; those enabled in it (and during the calls
    // below) wait in pendingStarts_ for the next.
    ScratchPart<PendingStart> due(startScratch_);
    std::erase_if(pendingStarts_, [&](const PendingStart& p) {
        // A component enabled in frame 5 is held back while the count is 5 and becomes due in
        // frame 6.
        if (p.frame >= frame) return false;
        due.Add(p);
        return true;
    });
    for (std::size_t i = 0; i < due.Size(); ++i) {
        const Handle<Component> h = due[i].component;
        Component* c = h.Get();
        // An earlier call in this loop may have disabled or destroyed it since it was collected.
        if (!c || !c->activeEnabled_ || c->destroying_) continue;
        // started_ is not reset on disable, so a component enabled again goes straight back to its
        // lists.
        if (!c->started_) {
            c->started_ = true;
            detail::Guarded(c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
            if (!h || !c->activeEnabled_) continue;
        }
        // Physics for this frame has already run, so the first OnPhysicsStep comes in the next
        // frame at the earliest, while OnFrame can follow in this one.
        JoinLists(*c);
    }
}

void World::RunPhysicsSteps() {
    const float step = time_.fixedDeltaTime;
    // A step of zero would keep the loop below from using up the accumulator.
    if (step <= 0.0f) return;
    accumulator_ += time_.deltaTime;
    int steps = 0;
    const float frameDelta = time_.deltaTime;
    // The small tolerance keeps rounding from delaying a step that is due. With steps of 0.02, a
    // frame of 0.05 runs two and carries 0.01 over.
    while (accumulator_ + 1e-7 >= step) {
        if (steps == maxPhysicsSteps_) {
            // With a cap of 5 and 0.25 accumulated, five steps leave 0.15, of which fmod keeps
            // about 0.01. The lost time keeps one slow frame from burdening the following ones.
            accumulator_ = std::fmod(accumulator_, static_cast<double>(step)); // drop what the cap cannot catch up
            break;
        }
        time_.inPhysicsStep = true;
        // Code that reads deltaTime inside a step gets the step length; the frame's own value is
        // put back after each step.
        time_.deltaTime = step;
        RunList(kPhysicsList);
        ForEachSystem("PhysicsStep", [&](WorldSystem& s) { s.PhysicsStep(*this, step); });
        time_.inPhysicsStep = false;
        time_.deltaTime = frameDelta;
        accumulator_ -= step;
        ++steps;
    }
    // The tolerance can let the last subtraction end slightly below zero.
    if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void World::Step(float unscaledDt) {
    MakeCurrent();
    // While set, LoadScene only records its request, so the tree is not replaced under a running
    // walk.
    inFrame_ = true;
    ++time_.frameCount;
    // A negative, infinite or NaN length counts as zero; the frame itself still runs.
    if (unscaledDt < 0.0f || !std::isfinite(unscaledDt)) unscaledDt = 0.0f;
    time_.unscaledDeltaTime = unscaledDt;
    // 0.016 at a scale of 0.5 gives 0.008. At scale 0 time_.time stands still, and with it
    // physics, scaled waits and delayed destroys.
    time_.deltaTime = unscaledDt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDt;

    ForEachSystem("BeforeFrame", [&](WorldSystem& s) { s.BeforeFrame(*this); });
    RunPhysicsSteps();
    RunFirstFrames();
    RunList(kFrameList);
    ResumeRoutines(false);
    RunList(kLateList);
    ForEachSystem("AfterFrame", [&](WorldSystem& s) { s.AfterFrame(*this); });
    ResumeRoutines(true);
    // Comes after the end-of-frame routines, so what they destroy goes in this frame, and before
    // EndOfFrame, so systems see the tree without it.
    ProcessDestroys();
    ForEachSystem("EndOfFrame", [&](WorldSystem& s) { s.EndOfFrame(*this); });
    inFrame_ = false;

    if (!requestedScene_.empty()) {
        // Taken out before the switch, so a request made while the new scene is being constructed
        // is kept for the next Step.
        std::string scene = std::move(requestedScene_);
        requestedScene_.clear();
        SwitchScene(scene);
    }
    UpdateAsyncLoads();
    // Slots may have been nulled after a list's own walk, for example by the destroys or a scene
    // switch.
    for (int l = 0; l < 3; ++l) CompactList(static_cast<CallList>(l));
    // Left until last because callbacks and routines of this frame may still have been running
    // inside destroyed objects.
    FreeGraveyard();
}

void World::SetTimeScale(float scale) {
    // A refused value leaves the previous scale in force.
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Error("time scale must be a finite number >= 0, got " + std::to_string(scale));
        return;
    }
    time_.timeScale = scale;
}

void World::SetFixedDeltaTime(float step) {
    if (!std::isfinite(step) || step <= 0.0f) {
        Log::Error("fixed step must be a finite number > 0, got " + std::to_string(step));
        return;
    }
    time_.fixedDeltaTime = step;
}

// Calls fn on every component that is enabled and active now, parents before children,
// skipping those that an earlier call disabled or destroyed.
template <typename F>
void World::ForEachActiveComponent(F&& fn) {
    // Both snapshots are complete before fn runs for the first time, so fn may change the tree.
    ScratchPart<SceneObject*> objects(objectScratch_);
    for (SceneObject* root : rootViews_) CollectSubtree(*root, objects.Stack());
    ScratchPart<Handle<Component>> active(componentScratch_);
    for (std::size_t i = 0; i < objects.Size(); ++i)
        for (auto& c : objects[i]->components_)
            if (c->activeEnabled_) active.Add(c.get());
    for (std::size_t i = 0; i < active.Size(); ++i)
        if (Component* c = active[i].Get(); c && c->activeEnabled_) fn(*c);
}

void World::SetAppPaused(bool paused) {
    // Components hear of the change before the systems do.
    ForEachActiveComponent([&](Component& c) { detail::Guarded(&c, "OnAppPause", [&] { c.OnAppPause(paused); }); });
    ForEachSystem("OnAppPause", [&](WorldSystem& s) { s.OnAppPause(*this, paused); });
}

void World::SetAppFocused(bool focused) {
    ForEachActiveComponent([&](Component& c) { detail::Guarded(&c, "OnAppFocus", [&] { c.OnAppFocus(focused); }); });
    ForEachSystem("OnAppFocus", [&](WorldSystem& s) { s.OnAppFocus(*this, focused); });
}

void World::InsertSystem(std::type_index type, std::unique_ptr<WorldSystem> system) {
    if (walkingSystems_ > 0) { // joins once the current walk is over
        pendingSystems_.push_back(SystemEntry{type, std::move(system)});
        return;
    }
    const int order = system->Order();
    // Goes in front of the first system with a higher order, so equal orders keep their order of
    // arrival: a new 10 among 0, 10, 20 lands just before 20.
    auto it = std::find_if(systems_.begin(), systems_.end(), [&](const SystemEntry& e) { return e.system->Order() > order; });
    systems_.insert(it, SystemEntry{type, std::move(system)});
}

void World::FlushPendingSystems() {
    if (walkingSystems_ > 0 || pendingSystems_.empty()) return;
    std::vector<SystemEntry> pending;
    pending.swap(pendingSystems_);
    for (auto& p : pending) InsertSystem(p.type, std::move(p.system));
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Object& target, float delaySeconds) {
    if (!target.IsAlive()) return;
    if (delaySeconds > 0.0f)
        delayedDestroys_.push_back({Handle<Object>(&target), time_.time + delaySeconds});
    else
        endOfFrameDestroys_.emplace_back(&target);
}

void World::DestroyNow(Object& target) {
    if (!target.IsAlive()) return;
    if (auto* c = dynamic_cast<Component*>(&target))
        DestroyComponentNow(*c);
    else if (auto* o = dynamic_cast<SceneObject*>(&target))
        DestroyObjectNow(*o);
    else if (auto* t = dynamic_cast<Transform*>(&target))
        Log::Error(t->Owner().Path() + ": a transform cannot be destroyed; destroy its scene object");
}

void World::DestroyComponentNow(Component& c) {
    if (c.destroying_) return;
    // Set first so that a destroy requested from the callbacks below returns at once.
    c.destroying_ = true;
    if (c.activeEnabled_) DisableComponent(c);
    if (c.routineCount_ > 0) StopRoutinesOf(c);
    // A component that was not created gets no OnDestroyed.
    if (c.created_) detail::Guarded(&c, "OnDestroyed", [&c] { c.OnDestroyed(); });
    c.ReleaseSlot();
    auto& owned = c.owner_->components_;
    for (auto it = owned.begin(); it != owned.end(); ++it) {
        if (it->get() == &c) {
            // Parked, not deleted: the caller may be one of the component's own methods, and a
            // routine still running on it touches its host when it finishes.
            graveyard_.push_back(std::move(*it));
            owned.erase(it);
            break;
        }
    }
}

void World::DestroyObjectNow(SceneObject& o) {
    if (o.destroying_) return;
    ScratchPart<SceneObject*> subtree(objectScratch_);
    CollectSubtree(o, subtree.Stack());
    // The whole subtree is marked before any callback, so nested syncs and repeated destroys of
    // these objects do nothing.
    for (std::size_t i = 0; i < subtree.Size(); ++i) subtree[i]->destroying_ = true;
    // Disabled calls parent first, then destroyed calls children first.
    for (std::size_t i = 0; i < subtree.Size(); ++i)
        for (auto& c : subtree[i]->components_)
            if (c->activeEnabled_) DisableComponent(*c);
    // The list has parents first, so walking it backwards reaches children before their parents.
    for (std::size_t i = subtree.Size(); i-- > 0;) {
        for (auto& c : subtree[i]->components_) {
            c->destroying_ = true;
            if (c->routineCount_ > 0) StopRoutinesOf(*c);
            Component* raw = c.get();
            if (raw->created_) detail::Guarded(raw, "OnDestroyed", [raw] { raw->OnDestroyed(); });
        }
    }
    // Slots are released only after the last callback, so OnDestroyed runs while the subtree's
    // objects still hold theirs.
    for (std::size_t i = 0; i < subtree.Size(); ++i) {
        SceneObject* s = subtree[i];
        for (auto& c : s->components_) c->ReleaseSlot();
        s->transform_.ReleaseSlot();
        s->activeInHierarchy_ = false;
        s->ReleaseSlot();
    }
    // Only the top is detached. Its descendants stay owned by it and go to the graveyard along
    // with it.
    std::unique_ptr<SceneObject> owned = DetachFromParent(o);
    if (owned) graveyard_.push_back(std::move(owned));
}

void World::ProcessDestroys() {
    // Destroyed calls may ask for more destruction: that waits for the next round.
    while (!endOfFrameDestroys_.empty()) {
        // New requests land in the emptied vector rather than in the batch being walked, and the
        // outer loop takes them in this same frame.
        destroyBatch_.swap(endOfFrameDestroys_);
        for (std::size_t i = 0; i < destroyBatch_.size(); ++i)
            if (Object* o = destroyBatch_[i].Get()) DestroyNow(*o);
        destroyBatch_.clear();
    }
    if (delayedDestroys_.empty()) return;
    ScratchPart<Handle<Object>> due(destroyScratch_);
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
        // Entries whose target is already gone are dropped without waiting for their time.
        if (!d.target) return true;
        if (d.due > time_.time) return false;
        due.Add(d.target);
        return true;
    });
    // Immediate destroys requested during these calls wait for the next frame, as the loop above
    // is finished.
    for (std::size_t i = 0; i < due.Size(); ++i)
        if (Object* o = due[i].Get()) DestroyNow(*o);
}

void World::FreeGraveyard() {
    // Swapped out first: a destructor that destroys something else leaves it for the next frame.
    freeing_.swap(graveyard_);
    freeing_.clear();
}

// ---------------------------------------------------------------- routines

Routine World::StartRoutine(Component& host, Task task) {
    if (!task.Valid()) return {};
    if (!host.activeEnabled_ || host.destroying_) {
        Log::Warning(host.Path() + ": a routine cannot start on an inactive or disabled component");
        return {};
    }
    std::uint32_t index;
    if (!freeRoutines_.empty()) {
        index = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(routines_.size());
        // Each record has its own allocation, so references held while a routine runs stay good
        // when it starts others and routines_ grows.
        routines_.push_back(std::make_unique<RoutineRecord>());
        routines_.back()->index = index;
    }
    RoutineRecord& record = *routines_[index];
    record.world = this;
    record.host = &host;
    record.root = std::move(task);
    record.root.Handle().promise().record = &record;
    // The leaf is the coroutine that gets resumed; at the start that is the root itself.
    record.leaf = record.root.Handle();
    record.wait = RoutineWait::None;
    record.active = true;
    record.stopRequested = false;
    ++host.routineCount_;
    // Made before the first resume: a routine that finishes at once raises the generation, and
    // this handle then correctly reads as not running.
    const Routine handle(this, index, record.generation);
    // The body runs right here up to its first suspension, before the caller gets the handle.
    ResumeRecord(record);
    return handle;
}

void World::ResumeRecord(RoutineRecord& record) {
    record.wait = RoutineWait::None;
    // While set, a stop merely leaves a mark, because a coroutine's frame must not be destroyed
    // while it is executing.
    record.running = true;
    record.leaf.resume();
    record.running = false;
    auto root = record.root.Handle();
    // The root is tested and not the leaf: the routine is over when the outermost task is.
    if (root.done()) {
        if (auto ex = root.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                detail::LogCallException(record.host, "routine", e.what());
            } catch (...) {
                detail::LogCallException(record.host, "routine", "unknown exception");
            }
        }
        FinishRecord(record);
    } else if (record.stopRequested) {
        FinishRecord(record);
    }
}

void World::FinishRecord(RoutineRecord& record) {
    if (!record.active) return;
    // Cleared before the frames are destroyed, so a destructor in them that stops this routine
    // finds nothing to do.
    record.active = false;
    record.stopRequested = false;
    // Makes old handles stale: with slot 3 going from generation 7 to 8, a handle holding (3, 7)
    // no longer matches, even after the slot is reused.
    ++record.generation;
    if (record.host && record.host->routineCount_ > 0) --record.host->routineCount_;
    record.host = nullptr;
    record.condition = nullptr;
    record.root = Task(); // destroys the whole chain of task frames
    // Offered for reuse last, so a routine started by one of those destructors cannot take a slot
    // still being cleared.
    freeRoutines_.push_back(record.index);
}

bool World::IsRoutineRunning(std::uint32_t index, std::uint32_t generation) const {
    return index < routines_.size() && routines_[index]->active && routines_[index]->generation == generation &&
           !routines_[index]->stopRequested;
}

void World::StopRoutine(std::uint32_t index, std::uint32_t generation) {
    if (!IsRoutineRunning(index, generation)) return;
    RoutineRecord& record = *routines_[index];
    if (record.running)
        record.stopRequested = true; // it finishes its current step and resumes no more
    else
        FinishRecord(record);
}

void World::StopRoutinesOf(Component& host) {
    if (host.routineCount_ == 0) return;
    for (auto& r : routines_) {
        // A routine that is running while its host is disabled is only marked, and ResumeRecord
        // finishes it at its next suspension.
        if (!r->active || r->host != &host || r->stopRequested) continue;
        if (r->running)
            r->stopRequested = true;
        else
            FinishRecord(*r);
    }
}

std::size_t World::RunningRoutineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines_)
        if (r->active && !r->stopRequested) ++n;
    return n;
}

void World::ResumeRoutines(bool endOfFrame) {
    // Step calls this twice per frame, so the frame number alone cannot tell the passes apart;
    // end-of-frame waits compare this serial instead.
    const std::uint64_t serial = ++phaseSerial_;
    const std::uint64_t frame = time_.frameCount;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& r = *routines_[i];
        if (!r.active || r.running || r.stopRequested) continue;
        bool ready = false;
        switch (r.wait) {
        // Requiring an earlier waitFrame holds back a wait begun in this frame, including one
        // begun during this very loop.
        case RoutineWait::NextFrame: ready = !endOfFrame && r.waitFrame < frame; break;
        case RoutineWait::ScaledSeconds: ready = !endOfFrame && r.waitFrame < frame && time_.time >= r.wakeTime; break;
        // Measured on the unscaled clock, so it runs on while the time scale is 0.
        case RoutineWait::RealSeconds:
            ready = !endOfFrame && r.waitFrame < frame && time_.unscaledTime >= r.wakeTime;
            break;
        case RoutineWait::EndOfFrame: ready = endOfFrame && r.waitSerial < serial; break;
        case RoutineWait::Condition:
            if (!endOfFrame && r.waitFrame < frame && r.condition) {
                // If the condition throws, ready stays false and the routine is not resumed in
                // this pass.
                detail::Guarded(r.host, "routine condition", [&] { ready = r.condition(); });
            }
            break;
        case RoutineWait::None: break;
        }
        if (ready) ResumeRecord(r);
    }
}

// ---------------------------------------------------------------- scenes

int World::BuildIndexOf(std::string_view scene) const {
    for (std::size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == scene) return static_cast<int>(i);
    return -1;
}

bool World::LoadScene(const std::string& name) {
    if (BuildIndexOf(name) < 0) {
        Log::Error("scene \"" + name + "\" is not in the scene list");
        return false;
    }
    // True here means the request was accepted, not that the scene has loaded. A later request in
    // the same frame replaces this one.
    if (inFrame_ || constructionDepth_ > 0) {
        requestedScene_ = name;
        return true;
    }
    return SwitchScene(name);
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->scene_ = name;
    op->startFrame_ = time_.frameCount;
    if (BuildIndexOf(name) < 0) {
        Log::Error("scene \"" + name + "\" is not in the scene list");
        // Marked done at once, so code waiting for the operation does not wait forever on an
        // unknown name.
        op->done_ = true;
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

void World::UpdateAsyncLoads() {
    bool switchedThisFrame = false;
    // Each load takes one stage per frame: requested during frame 10, it is ready at the end of
    // 11, switched at the end of 12 and done at the end of 13. Without allowActivation_ it stays
    // at 0.9.
    for (auto& op : asyncLoads_) {
        if (op->switched_) {
            op->done_ = true;
        } else if (!op->ready_) {
            if (time_.frameCount > op->startFrame_) {
                op->ready_ = true;
                op->progress_ = 0.9f;
            }
        } else if (op->allowActivation_ && !switchedThisFrame) {
            switchedThisFrame = true;
            SwitchScene(op->scene_);
            op->switched_ = true;
            op->progress_ = 1.0f;
        }
    }
    std::erase_if(asyncLoads_, [](const auto& op) { return op->done_; });
}

bool World::SwitchScene(const std::string& name) {
    // Collected first, since destroying a root edits rootViews_.
    std::vector<SceneObject*> doomed;
    for (SceneObject* root : rootViews_)
        if (!root->keepAcrossLoads_) doomed.push_back(root);
    for (SceneObject* root : doomed) DestroyNow(*root);
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                        [](const PendingStart& p) { return !p.component; }),
                         pendingStarts_.end());
    // Set before the builder runs, so code it calls already sees the new scene as active.
    activeScene_ = SceneInfo{name, BuildIndexOf(name)};
    bool ok = false;
    if (sceneBuilder_) {
        std::string error;
        // Lifecycle calls wait until the builder returns, so they find the scene as a whole. After
        // a failure, whatever was built still goes through EndConstruction and stays.
        BeginConstruction();
        try {
            ok = sceneBuilder_(*this, name, error);
        } catch (const std::exception& ex) {
            error = ex.what();
        }
        EndConstruction();
        if (!ok) Log::Error("scene \"" + name + "\" failed to load: " + error);
    } else {
        Log::Error("scene \"" + name + "\": no scene builder is installed");
    }
    // A copy, so listeners keep consistent data if one of them switches scenes again.
    const SceneInfo info = activeScene_;
    // Raised after a failed load as well; success is told by the return value alone.
    SceneLoaded.Raise(info, LoadSceneMode::Single);
    return ok;
}

} // namespace engine
