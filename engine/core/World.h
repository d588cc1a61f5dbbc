// World: owns the scene tree and runs the frame.
//
// One frame (Step) runs, in this order:
//   1  systems' BeforeFrame, in their order: input poll (100), UI event dispatch (200), audio (500)
//   2  physics steps: each whole fixed step of scaled time (0.02 s by default; at most 8 a frame,
//      the rest is dropped) runs components' OnPhysicsStep, then systems' PhysicsStep
//   3  OnFirstFrame of components enabled before this frame; from here they get frame calls
//   4  OnFrame
//   5  routine resumptions: next frame, scaled and real waits, conditions
//   6  OnLateFrame
//   7  systems' AfterFrame: animation (150), UI layout (200), audio (500), render (900)
//   8  end-of-frame routine resumptions
//   9  end-of-frame and delayed destruction, then systems' EndOfFrame (preference flush, 1000)
//   10 a requested scene switch, then asynchronous loads; each switch raises SceneLoaded
// Then the memory of objects destroyed during the frame is released. docs/architecture.md
// keeps the same list. An exception escaping any call the world makes is caught there and
// logged with the object's path; the frame goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

// Engine services that take part in the frame (input, physics, audio, animation, UI, render).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Systems run in ascending order (input 100, animation 150, UI 200, physics 300, audio 500, render 900).
    virtual int Order() const { return 0; }
    virtual void BeforeFrame(World&) {}
    virtual void PhysicsStep(World&, float /*fixedDt*/) {}
    virtual void AfterFrame(World&) {}
    virtual void EndOfFrame(World&) {}
    virtual void OnAppPause(World&, bool /*paused*/) {}
    virtual void OnAppFocus(World&, bool /*focused*/) {}
    // Called when the world shuts down, after its objects are destroyed and before the systems are.
    virtual void OnWorldShutdown(World&) {}
};

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

enum class LoadSceneMode { Single };

// A scene load started by World::LoadSceneAsync.
class SceneLoadOperation {
public:
    // 0..1; stays at most 0.9 until the switch is allowed.
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    const std::string& SceneName() const { return scene_; }

private:
    friend class World;
    std::string scene_;
    float progress_ = 0.0f;
    bool allowActivation_ = true;
    bool ready_ = false;
    bool switched_ = false;
    bool done_ = false;
    std::uint64_t startFrame_ = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that is running (the last one made current; constructing one makes it current if none is).
    static World* Current();
    void MakeCurrent();

    // ---- objects ----
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<SceneObject*>& Roots() const { return rootViews_; }
    // "Root/Child/Leaf" from the scene root; nullptr when there is none.
    SceneObject* FindObject(std::string_view path) const;
    // Destroys an object (with its children) or a component at the end of this frame, or after
    // `delaySeconds` of scaled game time. It stays usable until then.
    void Destroy(Object& target, float delaySeconds = 0.0f);
    // Destroys at once: disabled and destroyed calls run inside this call and handles read empty
    // when it returns. Memory is released at the end of the frame, so a component may destroy itself.
    void DestroyNow(Object& target);
    // Marks a root object to survive scene loads.
    void KeepAcrossLoads(SceneObject& root);

    // While a construction scope is open, new objects and components get no lifecycle calls;
    // ending the outermost scope runs them for every tree built (used by scene and template loading,
    // so that references are wired before any created call runs).
    void BeginConstruction();
    void EndConstruction();

    // ---- frame ----
    void Step(float unscaledDt);
    const Time& GetTime() const { return time_; }
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float step);
    void SetMaxPhysicsStepsPerFrame(int steps) { maxPhysicsSteps_ = steps; }
    bool InFrame() const { return inFrame_; }
    void SetAppPaused(bool paused);
    void SetAppFocused(bool focused);

    // ---- systems ----
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        InsertSystem(std::type_index(typeid(T)), std::move(system));
        return ref;
    }
    template <typename T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        for (const auto& s : pendingSystems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        return nullptr;
    }

    // ---- scenes ----
    // Builds the named scene's objects into this world; returns false and sets `error` when it cannot.
    using SceneBuilder = std::function<bool(World&, const std::string& name, std::string& error)>;
    void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    // The project's scene list; a scene's build index is its position in it.
    void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    const std::vector<std::string>& SceneList() const { return sceneList_; }
    int BuildIndexOf(std::string_view scene) const;
    const SceneInfo& ActiveScene() const { return activeScene_; }
    // Switches scene: at once outside a frame, at the end of the frame inside one.
    // Returns false (and logs) when the scene is not in the scene list, or when it switches at
    // once and the scene fails to build.
    bool LoadScene(const std::string& name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // Raised after a scene switch, once the new scene's created and enabled calls have run.
    inline static Event<const SceneInfo&, LoadSceneMode> SceneLoaded;

    // ---- routines ----
    // Routines started with Component::StartRoutine that have not ended or been stopped.
    std::size_t RunningRoutineCount() const;

private:
    // The plumbing below serves the scene tree's own types; the game goes through them.
    friend class SceneObject;
    friend class Component;
    friend class Routine;
    friend void detail::SetWait(Task::HandleType, RoutineWait, double, std::function<bool()>*);

    Routine StartRoutine(Component& host, Task task);
    bool IsRoutineRunning(std::uint32_t index, std::uint32_t generation) const;
    void StopRoutine(std::uint32_t index, std::uint32_t generation);
    void StopRoutinesOf(Component& host);
    // Brings the enable state of every component under `top` in line with the tree's flags.
    void SyncLifecycle(SceneObject& top);
    void SetComponentEnabled(Component& component, bool enabled);

    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<WorldSystem> system;
    };
    struct PendingStart {
        Handle<Component> component;
        std::uint64_t frame;
    };
    struct DelayedDestroy {
        Handle<Object> target;
        double due;
    };
    enum CallList { kFrameList = 0, kLateList = 1, kPhysicsList = 2 };

    void SyncComponent(Component& c);
    void InsertSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
    void AdoptRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> DetachFromParent(SceneObject& object);
    void Reparent(SceneObject& object, SceneObject* parent, bool keepWorldPose);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void JoinLists(Component& c);
    void LeaveLists(Component& c);
    void RunList(CallList list);
    void CompactList(CallList list);
    void RunPhysicsSteps();
    void RunFirstFrames();
    void ResumeRoutines(bool endOfFrame);
    void ResumeRecord(RoutineRecord& record);
    void FinishRecord(RoutineRecord& record);
    void ProcessDestroys();
    void DestroyComponentNow(Component& c);
    void DestroyObjectNow(SceneObject& o);
    void CollectSubtree(SceneObject& top, std::vector<SceneObject*>& out);
    template <typename F>
    void ForEachActiveComponent(F&& fn);
    bool SwitchScene(const std::string& name); // false when the scene did not build
    void UpdateAsyncLoads();
    void FreeGraveyard();

    static World* current_;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<SceneObject*> rootViews_;
    std::vector<SystemEntry> systems_;
    std::vector<SystemEntry> pendingSystems_; // added while the systems were being walked
    int walkingSystems_ = 0;
    template <typename F>
    void ForEachSystem(const char* call, F&& fn);
    void FlushPendingSystems();
    std::vector<Component*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    int iterating_[3] = {0, 0, 0};
    std::vector<PendingStart> pendingStarts_;
    std::vector<Handle<Object>> endOfFrameDestroys_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Object>> freeing_;
    std::vector<Handle<Object>> destroyBatch_;
    // Scratch stacks reused by the tree walks, so that steady churn allocates nothing.
    std::vector<SceneObject*> objectScratch_;
    std::vector<Handle<Component>> componentScratch_;
    std::vector<Handle<SceneObject>> topScratch_;
    std::vector<PendingStart> startScratch_;
    std::vector<Handle<Object>> destroyScratch_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::vector<std::uint32_t> freeRoutines_;
    std::vector<SceneObject*> constructed_;
    int constructionDepth_ = 0;

    Time time_;
    double accumulator_ = 0.0;
    int maxPhysicsSteps_ = 8;
    bool inFrame_ = false;
    std::uint64_t phaseSerial_ = 0;

    SceneBuilder sceneBuilder_;
    std::vector<std::string> sceneList_;
    SceneInfo activeScene_;
    std::string requestedScene_;
    std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
};

} // namespace engine
