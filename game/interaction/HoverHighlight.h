// HoverHighlight: shows which parts of a gun the mouse can work. While no button is down, the
// part whose touch collider is under the pointer glows, if it would accept a grab now, and the
// pointer turns into a hand; a part being worked keeps both until it is let go. Touch screens
// have no hover (the pointer follows the finger), so nothing glows there.
//
// The glow swaps the part's renderers to copies of their materials with `_glowColor` added to
// the emission, and swaps the originals back when the pointer leaves; the copies are made once.
//
// Designer fields: "_parts" (records: "touchable" the collider's object, "part" the
// IInteractable that works it, "glow" the object whose mesh renderers light up, it and below),
// "_glowColor" (the emission added), "_mask" (the layers the pointer ray hits: a mask or a list).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "engine/math/Color.h"
#include "game/interaction/IInteractable.h"

namespace engine {
class Material;
class MeshRenderer;
class SceneObject;
} // namespace engine

class HoverHighlight : public engine::Component {
public:
    struct Part {
        engine::Handle<engine::SceneObject> touchable;
        engine::Handle<IInteractable> part;
        engine::Handle<engine::SceneObject> glow;
        static void DeclareFields(engine::FieldSet<Part>& f);
    };

    static void DeclareFields(engine::FieldSet<HoverHighlight>& f);

    // The glowing part's touchable object, or nullptr.
    engine::SceneObject* highlighted() const;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    struct Swap {
        engine::Handle<engine::MeshRenderer> renderer;
        std::vector<std::shared_ptr<engine::Material>> original;
        std::vector<std::shared_ptr<engine::Material>> glowing; // copies of `source`
        std::vector<std::shared_ptr<engine::Material>> source;
    };
    // The part the pointer shows now: the one being worked, else the workable one under it; -1: none.
    int PartUnderPointer() const;
    void Light(int index);
    // Notes, while nothing is pressed, which parts read as worked anyway.
    void NoteIdleClaims();
    void SetHand(bool hand);

    std::vector<Part> _parts;
    engine::Color _glowColor{0.16f, 0.13f, 0.07f, 1.0f};
    std::uint32_t _mask = 1u << 8;
    int lit_ = -1;
    bool hand_ = false;
    std::vector<std::vector<Swap>> swaps_; // per part, made when it first glows
    std::vector<bool> idleClaims_;         // per part: in interaction with nothing pressed
};
