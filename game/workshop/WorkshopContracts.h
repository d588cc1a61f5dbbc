// The contracts between the workshop's controller and UI and the panels that live in it
// (the build panel, the material explorer, the save panels). Header-only, so the
// customisation and storage code that implements them needs none of the workshop's code;
// the small protocols the build panel shares with the workshop (exit resolvers, the bottom
// strip, sub-menus) are the customisation's own (game/customisation/BuildModeHost.h).
#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "game/customisation/BuildModeHost.h" // IResolve, IBottomFiller, IBottomClearable, ISubMenuContainer
#include "game/foundation/SharedContracts.h"

class IGunOwned;

// The panel of the build mode. The workshop UI initialises it with the gun's builder at
// start-up (and waits for OnInilized), and shows and hides it as the mode changes.
class IBuildPanel : public IShowHideable {
public:
    virtual bool inilized() const = 0;
    virtual void Init(IGunOwned* gunBuilder) = 0;
    engine::Event<> OnInilized;
};
