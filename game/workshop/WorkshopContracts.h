// The contracts between the workshop's controller and UI and the panels that live in it
// (the build panel, the material explorer, the save panels). Header-only, so the
// customisation and storage code that implements them needs none of the workshop's code.
#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "game/foundation/SharedContracts.h"

class IGunOwned;

// Settles what must be settled before the workshop is left (a save question) and calls
// onComplete once the exit may go on.
class IResolve {
public:
    virtual ~IResolve() = default;
    virtual void Resolve(std::function<void()> onComplete) = 0;
};

// Who holds the strip at the bottom of the screen.
enum class BottomFillerState { NONE = 0, FILLED = 1, CLEARED = 2 };

class IBottomFiller {
public:
    virtual ~IBottomFiller() = default;
    virtual BottomFillerState bottomFillerState() const = 0;
    // Withdraws from the bottom strip.
    virtual void Clear() = 0;
    // Occupies it again.
    virtual void Fill() = 0;
};

class IBottomClearable {
public:
    virtual ~IBottomClearable() = default;
    // Raised when the clearable no longer needs the bottom strip.
    engine::Event<IBottomClearable*> OnCompleteUseBottomSpace;
};

class ISubMenuContainer {
public:
    virtual ~ISubMenuContainer() = default;
    virtual bool showingSubMenu() const = 0;
    engine::Event<ISubMenuContainer*, bool> OnSubMenuStateChanged;
};

// The panel of the build mode. The workshop UI initialises it with the gun's builder at
// start-up (and waits for OnInilized), and shows and hides it as the mode changes.
class IBuildPanel : public IShowHideable {
public:
    virtual bool inilized() const = 0;
    virtual void Init(IGunOwned* gunBuilder) = 0;
    engine::Event<> OnInilized;
};
