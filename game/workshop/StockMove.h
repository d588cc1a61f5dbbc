// StockMove: the adjustable stock that slides under the finger in the workshop. Only while the
// workshop controller exists and its mode is neither INSPECT_MODE nor BUILD_MODE: a press
// whose ray from the main camera hits the stock's own collider (up to 1000 units, every layer)
// presses its latch button and holds the stock; while held, the stock's world x follows the
// pointer (at the stock's depth, keeping the offset of the press), clamped between `max`, the
// lower bound, and `min`, the upper bound; the release lets the latch go back.
//
// The latch `stockButton` is optional: with `moveTypeButton` it slides between `startPos`
// (released) and `endPos` (pressed), as local positions; otherwise its local Euler z turns
// towards -`stockRotAngle` when pressed and back to 0 when released, by the fraction
// `stockMovementLerbFactor` x 0.379 (at most 1) of the way, the shorter way round.
//
// A stock still held when the workshop leaves simulation, or goes, is let go at once (as if
// the pointer went up): the release would otherwise be missed and the stock would follow the
// pointer without a press when simulation comes back.
//
// Designer fields: "stockMovementLerbFactor" (not below 0; 8), "stockRotAngle" (degrees; 10),
// "moveTypeButton", "stockButton" (transform, optional), "startPos", "endPos", "min", "max"
// (world x; max must not be above min).
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

class StockMove : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<StockMove>& f);

    float stockMovementLerbFactor = 8.0f;
    float stockRotAngle = 10.0f;
    bool moveTypeButton = false;
    engine::Handle<engine::Transform> stockButton;

    bool IsTouched() const { return isTouched; }

    // Designer setters for code-built stocks (tests, tools).
    void SetRange(float lowerMax, float upperMin) {
        max = lowerMax;
        min = upperMin;
    }
    void SetButtonPositions(const glm::vec3& released, const glm::vec3& pressed) {
        startPos = released;
        endPos = pressed;
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Press();
    void Release();
    // Turns the latch's local Euler z part of the way towards `angle`.
    void TurnButtonTowards(float angle);
    // x kept between max (lower) and min (upper), each tested in that order.
    float ClampX(float x) const;

    glm::vec3 startPos{0.0f};
    glm::vec3 endPos{0.0f};
    float min = 0.0f;
    float max = 0.0f;

    float tragetRot = 0.0f;
    bool isRegistedClickEvent = false;
    bool isTouched = false;
    glm::vec3 screenPoint{0.0f};
    glm::vec3 offset{0.0f};
    bool rangeCheckPending_ = false; // one range check per file that sets min or max
};
