/*
 * Shortens the bolt's rearward travel while the selector is at LOCK and checks the point that sets
 * the shorter limit. The limit is chosen anew on each query, so a change of selector needs no
 * further update here. The check is deferred while fields are read, because it measures against
 * the base carrier's own points.
 */
#include "game/gun/AkBoltCarrier.h"

#include <glm/geometric.hpp>

#include "engine/data/Fields.h"
#include "game/foundation/Utils.h"

void AkBoltCarrier::DeclareFields(engine::FieldSet<AkBoltCarrier>& f) {
    f.Inherit<BoltCarrier>();
    f.AddCustom("maxHandlePointAtSafetyLocked", [](AkBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        if (!engine::FieldTraits<engine::Handle<engine::Transform>>::Read(j, self.maxHandlePointAtSafetyLocked, r))
            return false;
        // Fields are read in name order: the end points are wired before this point is.
        r.Defer([&self](const engine::ReferenceScope&, engine::FieldReader& rr) {
            for (const std::string& problem : self.ValidateSafetyPoint()) rr.Error(problem);
        });
        return true;
    });
}

glm::vec3 AkBoltCarrier::currentMaxPosition() const {
    const SafetySwitch* selector = safetySwitch_.Get();
    // Without a selector, or without the point, the carrier falls back to its full travel.
    if (selector && selector->safetyMode() == SafetySwitch::SafetyMode::LOCK && maxHandlePointAtSafetyLocked)
        return maxHandlePointAtSafetyLocked->LocalPosition();
    return BoltCarrier::currentMaxPosition();
}

std::vector<std::string> AkBoltCarrier::ValidateSafetyPoint() const {
    std::vector<std::string> problems;
    if (!maxHandlePointAtSafetyLocked) {
        problems.push_back("maxHandlePointAtSafetyLocked is required (the rear limit at LOCK)");
        return problems;
    }
    if (length() <= 0.0f) return problems; // Validate reports it
    // On the pull line, between the forward stop and the exit point.
    const glm::vec3 offset = maxHandlePointAtSafetyLocked->LocalPosition() - minLocalPosition();
    // With a unit direction this is the share of the travel: 0.03 along a travel of 0.1 gives 0.3.
    // The length check above keeps the divisor positive.
    const float along = glm::dot(offset, direction()) / length();
    // Angle returns 0 for a zero offset, so without the length test a point on the forward stop
    // would count as aligned. One in front of the stop shows about 180 degrees and fails.
    const bool onLine = glm::length(offset) > 0.0f && Utils::Angle(offset, direction()) <= 1.0f;
    if (!onLine || !(along > 0.0f && along < minExitNormalized))
        problems.push_back("maxHandlePointAtSafetyLocked must lie on the pull line before the exit point (0 < "
                           "fraction < minExitNormalized " +
                           Fraction(minExitNormalized) + "), got fraction " + Fraction(along) +
                           (onLine ? "" : " off the line"));
    return problems;
}
