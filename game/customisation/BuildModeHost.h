// What the build panel and the material explorer need of the workshop that hosts them, and
// the small workshop protocols they take part in:
//
//   IResolve          asked before the workshop (or the build mode) is left; calls back when
//                     it may go (the build panel asks "Do you want to save build?")
//   IBottomFiller     occupies the bottom strip of the screen (the item strips)
//   IBottomClearable  uses the bottom strip for a while (the explorer's swatch panel) and says
//                     when it is done (OnCompleteUseBottomSpace)
//   ISubMenuContainer while its sub-menu is open the mode buttons are disabled
//
// IFollower is a part button that stays over its part (the workshop's follow button);
// ILoadSavePanel the save panel. BuildModeHost is the workshop's side: its confirmation pop-up, its back stack and its
// lists of exit resolvers and bottom fillers. The host sets itself as Current() while it
// exists; Current() reads empty once it is destroyed.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/customisation/BuildContracts.h"
#include "game/foundation/SharedContracts.h"

#include <functional>
#include <memory>

class ConfirmationPopUp;
namespace engine {
class Transform;
}

class IResolve {
public:
    virtual ~IResolve() = default;
    virtual void Resolve(std::function<void()> onComplete) = 0;
};

enum class BottomFillerState { NONE = 0, FILLED = 1, CLEARED = 2 };

class IBottomFiller {
public:
    virtual ~IBottomFiller() = default;
    virtual BottomFillerState bottomFillerState() const = 0;
    virtual void Clear() = 0;
    virtual void Fill() = 0;
};

class IBottomClearable {
public:
    virtual ~IBottomClearable() = default;
    engine::Event<> OnCompleteUseBottomSpace;
};

class ISubMenuContainer {
public:
    virtual ~ISubMenuContainer() = default;
    virtual bool showingSubMenu() const = 0;
    engine::Event<ISubMenuContainer*, bool> OnSubMenuStateChanged;
};

// A button that keeps itself over a point of the gun on screen.
class IFollower {
public:
    virtual ~IFollower() = default;
    virtual engine::Transform* targetTransform() const = 0;
    virtual void SetTargetTransform(engine::Transform* target) = 0;
};

// The save panel the build panel opens when the player wants to keep a changed build:
// showing and hiding it is its `active`; OnExit is raised when the player leaves it.
class ILoadSavePanel : public IActivable {
public:
    engine::Event<> OnExit;
};

class BuildModeHost {
public:
    virtual ~BuildModeHost() = default;

    virtual ConfirmationPopUp* confirmationPopUp() const = 0;
    // The back stack: the back button executes the last command pushed.
    virtual void AddToBackStack(std::shared_ptr<ICommand> command) = 0;
    virtual void AddToResolveBeforeExit(IResolve* resolver) = 0;
    virtual void RemoveFromResolveBeforeExit(IResolve* resolver) = 0;
    virtual void AddToBottomFillers(IBottomFiller* filler) = 0;
    virtual void RemoveFromBottomFillers(IBottomFiller* filler) = 0;
    // Whether a bottom filler shows its strip now.
    virtual bool IsBottomOccupied() const = 0;
    // Clears the bottom strip for `user` until it raises OnCompleteUseBottomSpace.
    virtual void RequestToClearBottom(IBottomClearable* user) = 0;

    // The host in the scene now; nullptr while there is none (a component host is held by
    // handle, so it reads empty from its destruction on).
    static BuildModeHost* Current() { return current_.Get(); }
    static void SetCurrent(BuildModeHost* host) { current_.Reset(host); }
    static void ClearCurrent(BuildModeHost* host) {
        if (current_.Get() == host) current_.Reset();
    }

private:
    inline static engine::Handle<BuildModeHost> current_;
};
