// The workshop's modes, and the class-wide slot through which parts ask the workshop
// controller for the current one. The slot reads empty when no workshop controller exists.
#pragma once

#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

enum class Mode { INSPECT_MODE = 0, SIMULATION_MODE = 1, BUILD_MODE = 2, NONE = 3 };

BW_ENUM_NAMES(Mode, {"INSPECT_MODE", Mode::INSPECT_MODE}, {"SIMULATION_MODE", Mode::SIMULATION_MODE},
              {"BUILD_MODE", Mode::BUILD_MODE}, {"NONE", Mode::NONE});

// Implemented by the workshop's scene controller, which registers itself while it exists.
class IWorkshopController {
public:
    virtual ~IWorkshopController() = default;
    virtual Mode CurrentWorkshopMode() const = 0;

    // The controller of the running workshop, or empty.
    static IWorkshopController* Current() { return current_.Get(); }
    static void SetCurrent(IWorkshopController* controller) { current_.Reset(controller); }

private:
    inline static engine::Handle<IWorkshopController> current_;
};
