// RectMask: clips everything below it to its rectangle, for drawing and for pointers
// (the viewport of a scroll view). Masks nest: a child is clipped by all of them.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class RectMask : public Component {
public:
protected:
    void OnCreated() override;
};

} // namespace engine
