/*
 * Lets the player drag a stock along world x between two bounds while a linked button shows the
 * press. A press on the stock records its depth and grab offset, and each later frame places it
 * under the pointer until Release. Leaving the permitted modes in mid-drag also releases it. The
 * button either jumps between two positions or turns towards an angle, as moveTypeButton chooses.
 */
#include "game/workshop/StockMove.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/data/Fields.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/foundation/FieldChecks.h"
#include "game/workshop/WorkshopMode.h"

namespace {

constexpr float kRayLength = 1000.0f;
constexpr float kLerpScale = 0.379f;

} // namespace

void StockMove::DeclareFields(engine::FieldSet<StockMove>& f) {
    f.AddCustom("stockMovementLerbFactor", [](StockMove& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadNotNegative(j, self.stockMovementLerbFactor, r);
    });
    f.Add("stockRotAngle", &StockMove::stockRotAngle);
    f.Add("moveTypeButton", &StockMove::moveTypeButton);
    f.Add("stockButton", &StockMove::stockButton);
    f.Add("startPos", &StockMove::startPos);
    f.Add("endPos", &StockMove::endPos);
    // The world x range is checked once every field of the file is read: min and max may come
    // in any order, from the template or from its overrides.
    auto rangeEnd = [](float StockMove::*end) {
        // One reader serves both bounds, with the member pointer saying which to fill.
        // rangeCheckPending_ keeps a file that sets both from queuing the check twice.
        return [end](StockMove& self, const engine::Json& j, engine::FieldReader& r) {
            if (!engine::FieldTraits<float>::Read(j, self.*end, r)) return false;
            if (self.rangeCheckPending_) return true;
            self.rangeCheckPending_ = true;
            // The check runs later, so it holds a handle and gives up if the component has gone by
            // then.
            r.Defer([stock = engine::Handle<StockMove>(&self)](const engine::ReferenceScope&, engine::FieldReader& rr) {
                if (!stock) return;
                stock->rangeCheckPending_ = false;
                // Equal bounds pass and pin the stock to one x. A min of 0.5 with a max of 0.2 is
                // valid; the reverse is reported.
                if (stock->max > stock->min)
                    rr.Error("max is the lower bound and must not be above min, got min " +
                             engine::detail::FloatJson(stock->min).dump() + ", max " +
                             engine::detail::FloatJson(stock->max).dump());
            });
            return true;
        };
    };
    f.AddCustom("min", rangeEnd(&StockMove::min));
    f.AddCustom("max", rangeEnd(&StockMove::max));
    f.AddProperty("isTouched", [](const StockMove& self) { return engine::Json(self.isTouched); });
}

void StockMove::OnFirstFrame() { tragetRot = -stockRotAngle; }

void StockMove::OnFrame() {
    const IWorkshopController* workshop = IWorkshopController::Current();
    const Mode mode = workshop ? workshop->CurrentWorkshopMode() : Mode::NONE;
    if (!workshop || mode == Mode::INSPECT_MODE || mode == Mode::BUILD_MODE) {
        // Without this, a drag cut short by a mode change would resume when the mode came back.
        if (isTouched || isRegistedClickEvent) Release();
        return;
    }
    const auto& input = engine::InputSystem::Of(GetWorld());
    const glm::vec2 pointer = input.MousePosition();
    engine::Camera* camera = engine::Camera::Main();
    engine::Transform& self = GetTransform();
    if (input.GetMouseButtonDown(0) && camera) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(camera->ScreenPointToRay({pointer.x, pointer.y, 0.0f}), hit, kRayLength) &&
            hit.GetTransform() == &self) {
            Press();
            isRegistedClickEvent = true;
            isTouched = true;
            // The z of the screen point is the stock's depth at the press; reusing it keeps the
            // drag at that distance from the camera.
            screenPoint = camera->WorldToScreenPoint(self.Position());
            // Keeps the grabbed spot under the pointer, so the stock does not jump on the press.
            // With the stock at x 2.0 and the pointer at 1.7 the offset is 0.3, and moving the
            // pointer to 1.9 gives 2.2.
            offset = self.Position() - camera->ScreenToWorldPoint({pointer.x, pointer.y, screenPoint.z});
        }
    }
    // Handled before the move below, so the stock no longer follows the pointer in the frame of
    // the release.
    if (input.GetMouseButtonUp(0) && isTouched) Release();
    if (isRegistedClickEvent && camera) {
        const glm::vec3 under = camera->ScreenToWorldPoint({pointer.x, pointer.y, screenPoint.z}) + offset;
        const glm::vec3 at = self.Position();
        self.SetPosition({ClampX(under.x), at.y, at.z});
    }
}

void StockMove::Press() {
    engine::Transform* button = stockButton.Get();
    if (!button) return;
    if (moveTypeButton) button->SetLocalPosition(endPos);
    else TurnButtonTowards(tragetRot);
}

void StockMove::Release() {
    isRegistedClickEvent = false;
    isTouched = false;
    engine::Transform* button = stockButton.Get();
    if (!button) return;
    if (moveTypeButton) button->SetLocalPosition(startPos);
    else TurnButtonTowards(0.0f);
}

void StockMove::TurnButtonTowards(float angle) {
    // Both callers have checked that stockButton is alive; this dereference relies on it.
    engine::Transform& button = *stockButton.Get();
    glm::vec3 euler = button.LocalEulerAngles();
    // Read back in 0..360; from -180..180 a turn to a negative angle and back stays short.
    const float from = euler.z > 180.0f ? euler.z - 360.0f : euler.z;
    // Each call makes one step, capped so it cannot overshoot. A factor of 1 from 0 towards -30
    // gives -11.37; a factor of 3 would give 1.137, is cut to 1 and lands on -30.
    const float t = std::min(stockMovementLerbFactor * kLerpScale, 1.0f);
    euler.z = from + (angle - from) * t;
    button.SetLocalEulerAngles(euler);
}

float StockMove::ClampX(float x) const {
    // max is the lower bound and min the upper. With max 0.2 and min 0.5, an x of 0.1 becomes 0.2,
    // 0.9 becomes 0.5 and 0.3 stays.
    if (x < max) return max;
    if (x > min) return min;
    return x;
}
