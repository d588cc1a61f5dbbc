// The contracts between the workshop's controller and UI and the panels that live in it
// (the build panel, the material explorer, the save panels). Header-only, so the
// customisation and storage code that implements them needs none of the workshop's code;
// the small protocols the build panel shares with the workshop (exit resolvers, the bottom
// strip, sub-menus) are the customisation's own (game/customisation/BuildModeHost.h).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "game/customisation/BuildModeHost.h" // IResolve, IBottomFiller, IBottomClearable, ISubMenuContainer
#include "game/foundation/SharedContracts.h"

class IGunOwned;

// Whether the range can hold the gun `gunId` in a first-person hand. The range module installs
// the answer from its hand-rig record when it registers, so the workshop can ask without
// loading the range; with nothing installed only guns with first-person data of their own go.
inline std::function<bool(const std::string& gunId)>& RangeHandRigCheck() {
    static std::function<bool(const std::string&)> check;
    return check;
}

// The panel of the build mode. The workshop UI initialises it with the gun's builder at
// start-up (and waits for OnInilized), and shows and hides it as the mode changes.
class IBuildPanel : public IShowHideable {
public:
    virtual bool inilized() const = 0;
    virtual void Init(IGunOwned* gunBuilder) = 0;
    engine::Event<> OnInilized;
};
