// AmericanRiffleBoltCarrier: the bolt of the American rifle, worked through a separate charging
// handle. The player drags the charging handle; it takes the bolt along only once it trails
// the bolt handle by the slack L (`_maxDFHOHTHIPDirection`, measured along the pull direction),
// and the bolt then moves by exactly the excess. Pushed forward, the charging handle pushes
// the bolt too. When the bolt runs home by itself it carries the charging handle forward, which
// ends exactly L behind it.
//
//   pull -->             s = trailing offset of the charging handle behind the bolt handle
//   bolt handle |<-- s -->| charging handle      s < L: only the charging handle moves
//                                                s = L: both move, the bolt by the excess
//
// Each carrier's detector uses that carrier's own slack (the class-wide `instance` names the
// carrier initialised last and is kept only for whatever else reads it).
//
// Designer fields: those of BoltCarrier, "boltHandleOfHandle" (the charging handle, with its own
// collider; it is what the player touches), "boltHandleOfHandleMinPoint" (its forward stop),
// "_maxDFHOHTHIPDirection" (L, not below 0).
#pragma once

#include <memory>

#include "game/gun/BoltCarrier.h"

class LinerInteractionDetector;

class AmericanRiffleBoltCarrier : public BoltCarrier {
public:
    class LinearDetectorViaHandle;

    static void DeclareFields(engine::FieldSet<AmericanRiffleBoltCarrier>& f);

    // The carrier initialised last, or nullptr.
    static AmericanRiffleBoltCarrier* instance() { return instance_.Get(); }

    engine::SceneObject* touchableGO() const override;
    void Init() override;

    engine::Transform* boltHandleOfHandle() const { return boltHandleOfHandle_.Get(); }
    engine::Transform* boltHandleOfHandleMinPoint() const { return boltHandleOfHandleMinPoint_.Get(); }
    float maxDFHOHTHIPDirection() const { return _maxDFHOHTHIPDirection; }
    // The rules of the charging handle, broken ones described (empty: they hold).
    std::vector<std::string> ValidateChargingHandle() const;

    // Designer setters for code-built carriers (tests, tools); set before the carrier is created.
    void SetChargingHandle(engine::Transform* handle, engine::Transform* minPoint, float slack) {
        boltHandleOfHandle_ = handle;
        boltHandleOfHandleMinPoint_ = minPoint;
        _maxDFHOHTHIPDirection = slack;
    }

protected:
    void OnDestroyed() override;

private:
    engine::Handle<engine::Transform> boltHandleOfHandle_;
    engine::Handle<engine::Transform> boltHandleOfHandleMinPoint_;
    float _maxDFHOHTHIPDirection = 0.08989999f;

    inline static engine::Handle<AmericanRiffleBoltCarrier> instance_;
};

// The carrier's drag detector: an inner linear detector on the charging handle, whose moves
// it turns into charging-handle motion and, past the slack, bolt motion (OnDetectLinearMove).
class AmericanRiffleBoltCarrier::LinearDetectorViaHandle : public ILinearInteractionDetector {
public:
    LinearDetectorViaHandle(IInteractionProvider* provider, engine::Transform* handleOfBoltHandle,
                            engine::Transform* boltHandle, TransformDirection pullRelDirection,
                            AmericanRiffleBoltCarrier* boltCarrier, engine::Transform* minPoint);
    ~LinearDetectorViaHandle() override;
    LinearDetectorViaHandle(const LinearDetectorViaHandle&) = delete;
    LinearDetectorViaHandle& operator=(const LinearDetectorViaHandle&) = delete;

    IInteractionProvider* interactionProvider() const override;
    void SetInteractionProvider(IInteractionProvider* provider) override;
    bool isInInteraction() const override;
    bool enableInteraction() const override;
    void SetEnableInteraction(bool value) override;
    glm::vec3 detectDirection() const override;

    // The pull direction in the world (unit), from the charging handle's axes.
    glm::vec3 pullDirection() const;
    // The last drag moved the bolt.
    bool pulledToMove() const { return pulledToMove_; }

private:
    void OnInnerMove(glm::vec3 delta);
    void OnInnerStart(IInteractable* detector);
    void OnInnerEnd(IInteractable* detector);
    void OnBoltMoved(float normalized);
    // Moves the charging handle along the pull direction until it trails the bolt handle by L.
    void TrailBySlack();
    // The component along the pull direction of (charging handle - bolt handle).
    float TrailingOffset() const;
    float Slack() const;

    engine::Handle<engine::Transform> handleOfBoltHandle, boltHandle, minPoint;
    TransformDirection pullRelDirection;
    std::unique_ptr<LinerInteractionDetector> _linearInteractionDetector;
    bool pulledToMove_ = false;
    float restOffset_ = 0.0f; // the trail, along the pull, of the charging handle at rest on its stop
    engine::Handle<AmericanRiffleBoltCarrier> _boltCarrier;
};
