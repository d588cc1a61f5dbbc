/*
 * Picks at most one entry of _parts per frame and makes the glow and the cursor follow it. OnFrame
 * refreshes idleClaims_ first, because PartUnderPointer reads it to tell a real grab from a part
 * that reports interaction anyway; the chosen index then goes to Light and SetHand. lit_ remembers
 * the glowing entry between frames, and swaps_ runs parallel to _parts, holding what is needed to
 * put the materials back. Disabling the component undoes both effects.
 */
#include "game/interaction/HoverHighlight.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UiPointerQuery.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/interaction/LayerMaskField.h"

void HoverHighlight::Part::DeclareFields(engine::FieldSet<Part>& f) {
    f.Add("touchable", &Part::touchable);
    f.Add("part", &Part::part);
    f.Add("glow", &Part::glow);
}

void HoverHighlight::DeclareFields(engine::FieldSet<HoverHighlight>& f) {
    f.Add("_parts", &HoverHighlight::_parts);
    f.Add("_glowColor", &HoverHighlight::_glowColor);
    f.AddCustom("_mask", [](HoverHighlight& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadLayerMask(j, self._mask, r);
    });
    f.AddProperty("highlighted", [](const HoverHighlight& self) {
        const engine::SceneObject* o = self.highlighted();
        return o ? engine::Json(o->Path()) : engine::Json();
    });
}

engine::SceneObject* HoverHighlight::highlighted() const {
    return lit_ >= 0 ? _parts[static_cast<std::size_t>(lit_)].touchable.Get() : nullptr;
}

void HoverHighlight::NoteIdleClaims() {
    const engine::InputSystem* input = engine::Input::Current();
    // With a touch or button down the flags keep their values from the last idle frame, so a part
    // that starts reporting interaction during the press counts as grabbed.
    if (input && input->TouchCount() > 0) return;
    for (int b = 0; input && b < engine::InputSystem::kMouseButtons; ++b)
        if (input->GetMouseButton(b)) return;
    idleClaims_.assign(_parts.size(), false);
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        const IInteractable* part = _parts[i].part.Get();
        idleClaims_[i] = part && part->isInInteraction();
    }
}

int HoverHighlight::PartUnderPointer() const {
    // A grabbed part wins before any ray is cast, so it stays lit when the pointer slides off it.
    // If idleClaims_ is {true, false} and both parts report interaction during a press, part 0 is
    // skipped and 1 is returned.
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        const IInteractable* part = _parts[i].part.Get();
        // The list is empty until the first idle frame, hence the size check; a missing entry
        // counts as no idle claim.
        const bool idleClaim = i < idleClaims_.size() && idleClaims_[i];
        if (part && !idleClaim && part->isInInteraction()) return static_cast<int>(i);
    }
    const engine::InputSystem* input = engine::Input::Current();
    // Without a real mouse the pointer is a finger: there is nothing to hover.
    if (!input || input->Emulation() == engine::PointerEmulation::TouchToMouse) return -1;
    // A button held without a grabbed part is some other drag, and parts it passes over must not
    // light up.
    for (int b = 0; b < engine::InputSystem::kMouseButtons; ++b)
        if (input->GetMouseButton(b)) return -1;
    if (engine::IsPointerOverUi(engine::InputSystem::kMouseTouchId)) return -1;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return -1;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(glm::vec3(input->MousePosition(), 0.0f)), hit,
                                  engine::Physics::kInfinity, _mask))
        return -1;
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        const IInteractable* part = _parts[i].part.Get();
        // A disabled part does not end the search, so when entries share a touchable object the
        // first enabled one is taken.
        if (hit.object == _parts[i].touchable.Get() && part && part->enableInteraction()) return static_cast<int>(i);
    }
    return -1;
}

void HoverHighlight::OnFrame() {
    NoteIdleClaims();
    const int under = PartUnderPointer();
    // Light restores and swaps materials each time it runs, so it is called just when the choice
    // changes.
    if (under != lit_) Light(under);
    SetHand(under >= 0);
}

void HoverHighlight::OnDisabled() {
    Light(-1);
    SetHand(false);
}

void HoverHighlight::Light(int index) {
    // The old part is restored before the new one's materials are read. If two parts share a
    // renderer, the other order would record the first part's glowing copies as the second's
    // originals.
    if (lit_ >= 0)
        for (Swap& s : swaps_[static_cast<std::size_t>(lit_)])
            if (engine::MeshRenderer* r = s.renderer.Get()) r->SetSharedMaterials(s.original);
    lit_ = index;
    if (index < 0) return;
    swaps_.resize(_parts.size());
    std::vector<Swap>& swaps = swaps_[static_cast<std::size_t>(index)];
    engine::SceneObject* glow = _parts[static_cast<std::size_t>(index)].glow.Get();
    // Renderers are gathered the first time the part glows and kept; a list that came out empty is
    // searched for again next time.
    if (swaps.empty() && glow) {
        std::vector<engine::MeshRenderer*> renderers;
        glow->GetComponentsInChildren(renderers, true);
        for (engine::MeshRenderer* r : renderers) {
            Swap s;
            s.renderer = r;
            swaps.push_back(std::move(s));
        }
    }
    for (Swap& s : swaps) {
        engine::MeshRenderer* r = s.renderer.Get();
        if (!r) continue;
        // The renderer's materials as they are now come back when the glow ends.
        s.original = r->SharedMaterials();
        // The copies are reused while the renderer still has the materials they were made from; if
        // these were replaced since the last glow, the copies are made anew.
        if (s.source != s.original) {
            s.source = s.original;
            s.glowing.clear();
            for (const auto& m : s.source) {
                if (!m) {
                    // An empty slot stays empty, so the glowing list keeps the same slot order as
                    // the original.
                    s.glowing.push_back(nullptr);
                    continue;
                }
                std::shared_ptr<engine::Material> copy = m->MakeInstance();
                // With the default glow, an emission of (0.10, 0, 0) becomes (0.26, 0.13, 0.07),
                // with alpha fixed at 1.
                const engine::Color e = copy->GetColor("_EmissionColor");
                copy->SetColor("_EmissionColor", engine::Color(e.r + _glowColor.r, e.g + _glowColor.g,
                                                               e.b + _glowColor.b, 1.0f));
                s.glowing.push_back(std::move(copy));
            }
        }
        r->SetSharedMaterials(s.glowing);
    }
}

void HoverHighlight::SetHand(bool hand) {
    if (hand == hand_) return;
    hand_ = hand;
    engine::InputSystem::Of(GetWorld()).SetCursor(hand ? engine::CursorShape::Hand : engine::CursorShape::Arrow);
}
