/*
 * Lets the player work the bolt through a charging handle that has some free play. Init wraps a
 * linear drag detector on that handle; each drag step moves the handle first, and the share meant
 * for the bolt is passed on through OnDetectLinearMove. Bolt movement comes back through
 * OnBoltHandleMoved, where the handle's distance is corrected. The flag pulledToMove_ joins the
 * two paths, telling a bolt pulled by the player from one moving for another reason.
 */
#include "game/gun/AmericanRiffleBoltCarrier.h"

#include <glm/geometric.hpp>

#include "engine/data/Fields.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/Utils.h"
#include "game/interaction/LinerInteractionDetector.h"

void AmericanRiffleBoltCarrier::DeclareFields(engine::FieldSet<AmericanRiffleBoltCarrier>& f) {
    f.Inherit<BoltCarrier>();
    f.Add("boltHandleOfHandle", &AmericanRiffleBoltCarrier::boltHandleOfHandle_);
    f.AddCustom("boltHandleOfHandleMinPoint",
                [](AmericanRiffleBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
                    if (!engine::FieldTraits<engine::Handle<engine::Transform>>::Read(
                            j, self.boltHandleOfHandleMinPoint_, r))
                        return false;
                    // Fields are read in name order: the charging handle and the bolt's own
                    // transforms are wired before this one is.
                    r.Defer([&self](const engine::ReferenceScope&, engine::FieldReader& rr) {
                        for (const std::string& problem : self.ValidateChargingHandle()) rr.Error(problem);
                    });
                    return true;
                });
    // The detector reads a negative slack as a missing carrier and ignores drags, so the value
    // must not be below 0.
    f.AddCustom("_maxDFHOHTHIPDirection",
                [](AmericanRiffleBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadNotNegative(j, self._maxDFHOHTHIPDirection, r);
                });
}

engine::SceneObject* AmericanRiffleBoltCarrier::touchableGO() const {
    engine::Transform* handle = boltHandleOfHandle_.Get();
    return handle ? &handle->Owner() : nullptr;
}

std::vector<std::string> AmericanRiffleBoltCarrier::ValidateChargingHandle() const {
    std::vector<std::string> problems;
    const engine::Transform* handle = boltHandleOfHandle_.Get();
    if (!handle || !boltHandleOfHandleMinPoint_) {
        problems.push_back("boltHandleOfHandle and boltHandleOfHandleMinPoint are required (the charging handle and "
                           "its forward stop)");
        return problems;
    }
    const engine::Transform* min = _minPoint.Get();
    const engine::Transform* max = _maxPoint.Get();
    if (!min || !max || length() <= 0.0f) return problems; // Validate reports it
    const glm::vec3 pull = Utils::GetWorldDirection(moveDirection, *handle);
    // Opposite vectors give 180, so a handle whose pull points towards the forward stop is refused
    // as well as a skewed one.
    if (Utils::Angle(pull, max->Position() - min->Position()) > 1.0f)
        problems.push_back("the charging handle's pull direction must be parallel to the bolt's travel");
    return problems;
}

void AmericanRiffleBoltCarrier::Init() {
    // A second call would replace the detector and measure its rest offset again from wherever the
    // bolt is by then.
    if (inilized()) return;
    engine::Transform* handle = HandleTransform();
    auto detector = std::make_shared<LinearDetectorViaHandle>(interactionProvider(), boltHandleOfHandle_.Get(), handle,
                                                              moveDirection, this, boltHandleOfHandleMinPoint_.Get());
    detector->SetEnableInteraction(enableInteraction());
    SetLinearInteractionDetector(std::move(detector));
    SetInilized(true);
    instance_ = this;
}

void AmericanRiffleBoltCarrier::OnDestroyed() {
    BoltCarrier::OnDestroyed();
    // Only the carrier initialised last clears the shared handle; destroying an older one leaves
    // the newer in place.
    if (instance_.Get() == this) instance_.Reset();
}

// ---------------------------------------------------------------- the detector

AmericanRiffleBoltCarrier::LinearDetectorViaHandle::LinearDetectorViaHandle(
    IInteractionProvider* provider, engine::Transform* chargingHandle, engine::Transform* boltHandleTransform,
    TransformDirection pull, AmericanRiffleBoltCarrier* boltCarrier, engine::Transform* forwardStop)
    : handleOfBoltHandle(chargingHandle), boltHandle(boltHandleTransform), minPoint(forwardStop),
      pullRelDirection(pull), _boltCarrier(boltCarrier) {
    if (boltCarrier) boltCarrier->OnBoltHandleMoved.Add(this, &LinearDetectorViaHandle::OnBoltMoved);
    // The two handles' origins need not line up along the bore: the trail is measured from
    // where the charging handle rests on its stop with the bolt home, as they are now.
    if (chargingHandle && boltHandleTransform) {
        const glm::vec3 rest = forwardStop ? forwardStop->Position() : chargingHandle->Position();
        restOffset_ = glm::dot(rest - boltHandleTransform->Position(), pullDirection());
    }
    _linearInteractionDetector = std::make_unique<LinerInteractionDetector>(
        pull, chargingHandle ? &chargingHandle->Owner() : nullptr, provider);
    _linearInteractionDetector->OnInteractionStart.Add(this, &LinearDetectorViaHandle::OnInnerStart);
    _linearInteractionDetector->OnInteractionEnd.Add(this, &LinearDetectorViaHandle::OnInnerEnd);
    _linearInteractionDetector->OnDetectLinearMove.Add(this, &LinearDetectorViaHandle::OnInnerMove);
}

AmericanRiffleBoltCarrier::LinearDetectorViaHandle::~LinearDetectorViaHandle() {
    // The inner detector is owned here and goes with this object, but the carrier's event may live
    // on and would keep calling a destroyed listener.
    if (AmericanRiffleBoltCarrier* carrier = _boltCarrier.Get())
        carrier->OnBoltHandleMoved.Remove(this, &LinearDetectorViaHandle::OnBoltMoved);
}

// Interaction state is held by the inner detector alone, and this and the following accessors
// forward to it. It is created in the constructor and not replaced, so they use it without a null
// check.
IInteractionProvider* AmericanRiffleBoltCarrier::LinearDetectorViaHandle::interactionProvider() const {
    return _linearInteractionDetector->interactionProvider();
}

void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::SetInteractionProvider(IInteractionProvider* provider) {
    _linearInteractionDetector->SetInteractionProvider(provider);
}

bool AmericanRiffleBoltCarrier::LinearDetectorViaHandle::isInInteraction() const {
    return _linearInteractionDetector->isInInteraction();
}

bool AmericanRiffleBoltCarrier::LinearDetectorViaHandle::enableInteraction() const {
    return _linearInteractionDetector->enableInteraction();
}

void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::SetEnableInteraction(bool value) {
    _linearInteractionDetector->SetEnableInteraction(value);
}

glm::vec3 AmericanRiffleBoltCarrier::LinearDetectorViaHandle::detectDirection() const {
    return _linearInteractionDetector->detectDirection();
}

glm::vec3 AmericanRiffleBoltCarrier::LinearDetectorViaHandle::pullDirection() const {
    const engine::Transform* handle = handleOfBoltHandle.Get();
    return handle ? Utils::GetWorldDirection(pullRelDirection, *handle) : glm::vec3(0.0f);
}

float AmericanRiffleBoltCarrier::LinearDetectorViaHandle::Slack() const {
    const AmericanRiffleBoltCarrier* carrier = _boltCarrier.Get();
    // Read from the carrier at each use, so a changed slack applies at once. The -1 marks a
    // carrier that is gone, and the move handlers stop on it.
    return carrier ? carrier->_maxDFHOHTHIPDirection : -1.0f;
}

float AmericanRiffleBoltCarrier::LinearDetectorViaHandle::TrailingOffset() const {
    // Zero means at rest: with a rest offset of 0.02, a measured 0.05 is a trail of 0.03. Both
    // handles are dereferenced, so callers check them first.
    return glm::dot(handleOfBoltHandle->Position() - boltHandle->Position(), pullDirection()) - restOffset_;
}

void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::TrailBySlack() {
    engine::Transform& handle = *handleOfBoltHandle;
    // The step is signed: with slack 0.09, a trail of 0.12 moves the handle 0.03 forward, and one
    // of 0.06 moves it 0.03 back.
    handle.SetPosition(handle.Position() + pullDirection() * (Slack() - TrailingOffset()));
}

// Listeners are handed the inner detector, not this wrapper, as the interacting part.
void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::OnInnerStart(IInteractable* detector) {
    OnInteractionStart.Raise(detector);
}

void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::OnInnerEnd(IInteractable* detector) {
    OnInteractionEnd.Raise(detector);
}

void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::OnInnerMove(glm::vec3 delta) {
    const float slack = Slack();
    if (slack < 0.0f || !handleOfBoltHandle || !boltHandle) return;
    engine::Transform& handle = *handleOfBoltHandle;
    const glm::vec3 p = pullDirection();
    const float s = TrailingOffset();
    const float along = glm::dot(delta, p);
    // Example with slack 0.09, trail 0.07 and a drag of 0.05: the handle takes 0.02 and the bolt
    // is sent 0.03. A drag that ends exactly at the slack still leaves the bolt alone.
    if (s + along > slack) {
        // The slack is used up: the charging handle stops exactly L behind the bolt handle and
        // the rest of the drag moves the bolt.
        const glm::vec3 used = p * (slack - s);
        handle.SetPosition(handle.Position() + used);
        // Set before the event is raised, because the bolt may report its move from within that
        // call, and OnBoltMoved must already see the flag.
        pulledToMove_ = true;
        OnDetectLinearMove.Raise(delta - used);
        return;
    }
    const glm::vec3 next = handle.Position() + delta;
    // A step that would reach or pass the stop puts the handle exactly on it, which also drops any
    // sideways part of the drag.
    if (const engine::Transform* stop = minPoint.Get(); stop && glm::dot(next - stop->Position(), p) <= 0.0f)
        handle.SetPosition(stop->Position()); // against the forward stop
    else
        handle.SetPosition(next);
    // The whole step is passed on, even if the stop held the charging handle back. The flag stays
    // untouched, so a push alone does not force the trail to L.
    if (along < 0.0f) OnDetectLinearMove.Raise(delta); // pushed forward: the bolt goes with it
}

void AmericanRiffleBoltCarrier::LinearDetectorViaHandle::OnBoltMoved(float) {
    if (Slack() < 0.0f || !handleOfBoltHandle || !boltHandle) return;
    // After a pull the trail is set to L whichever way it is off: a bolt that moved back 0.03 has
    // cut it from 0.09 to 0.06, and the handle follows by 0.03. Otherwise only a trail above L is
    // corrected, so a handle within its free play stays where it is.
    if (pulledToMove_) {
        pulledToMove_ = false;
        TrailBySlack();
    } else if (TrailingOffset() > Slack()) {
        TrailBySlack(); // the bolt runs home and carries the charging handle along
    }
}
