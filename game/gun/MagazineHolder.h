// MagazineHolder: lets the player pull the gun's magazine out along a path (seated point ->
// leave point -> fully out), drops it when let go beyond the leave point, and brings it back
// refilled (ReloadMagazine) or as it was (LoadMagazine). Let go before the leave point, the
// magazine slides back into its seat at 1 unit per second.
//
//   NONE --grab--> INTERACTION --let go before the leave point, seated--> NONE (OnReturnReturned)
//   INTERACTION --let go beyond it--> AUTO_MOVING --at the destroy point--> LEAVED (OnMagazineLeaved)
//   LEAVED --ReloadMagazine / LoadMagazine finished--> NONE
// The drag detector stays disabled after a drop until the gun enables the holder again.
//
// Designer fields: those of BulletProviderHolder, "_touchableGO", "moveDirectionTarget",
// "magazineHandle", "magHandleOriginalPoint", "magHandleLeavePoint", "magHandleMaximumPoint",
// "magDestroyPoint", "magLeaveSpeed", "magOutSound", "magInSound", "magDropSound" (audio
// sources whose clips play at the main camera), "magButton", "magStartRotataion", "magEndRotation".
#pragma once

#include <functional>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/foundation/InterfaceRef.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/foundation/TransformPath.h"
#include "game/gun/BulletProviderHolder.h"
#include "game/gun/Magazine.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class MultiLinerInteractionDetector;

class MagazineHolder : public BulletProviderHolder, public virtual IInteractable {
public:
    enum class State { NONE = 0, INTERACTION = 1, LEAVED = 2, AUTO_MOVING = 3 };

    static void DeclareFields(engine::FieldSet<MagazineHolder>& f);

    MagazineHolder();
    ~MagazineHolder() override;

    engine::Event<> OnMagazineLeaved; // the dropped magazine reached magDestroyPoint
    engine::Event<> OnReturnReturned; // the handle is back at the seated position
    engine::Event<> OnMagazineLoaded; // after LoadMagazine

    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    bool isInInteraction() const override;
    bool enableInteraction() const override;
    void SetEnableInteraction(bool value) override;

    // The supply when it is a Magazine, else nullptr.
    Magazine* magazine() const;
    State currentState() const { return _currentState; }
    void SetCurrentState(State state);
    bool inilized() const { return inilized_; }
    engine::SceneObject* touchableGO() const { return _touchableGO.Get(); }
    engine::Transform* magazineHandleRef() const { return magazineHandle.Get(); }
    const TransformPath& transformPath() const { return _transformPath; }
    MultiLinerInteractionDetector* linearInteractionDetector() const { return linearInteractionDetector_.get(); }

    // Fraction of the path at which the leave point lies.
    float LeavePointNormalized() const;
    // Let go now, the magazine would drop (the handle is strictly beyond the leave point).
    bool ableToDropMagazine() const;
    // The path's direction at the handle.
    glm::vec3 MoveDirectionProvider() const;

    // Designer setter for code-built holders (tests, tools); set before the holder is created.
    void SetPath(engine::SceneObject* touchable, engine::Transform* handle, engine::Transform* seated,
                 engine::Transform* leave, engine::Transform* maximum, engine::Transform* destroy, float leaveSpeed) {
        _touchableGO = touchable;
        magazineHandle = handle;
        magHandleOriginalPoint = seated;
        magHandleLeavePoint = leave;
        magHandleMaximumPoint = maximum;
        magDestroyPoint = destroy;
        magLeaveSpeed = leaveSpeed;
    }

    // Builds the path and the drag detector once; runs when the component is created.
    void Init();
    void DropMagazine();
    void ReturnTheMagazine();
    // Refills the magazine and flies it back onto the handle; OnFinished once it hangs there.
    void ReloadMagazine(std::function<void()> OnFinished);
    // Flies the magazine back onto the handle without refilling.
    void LoadMagazine(std::function<void()> OnFinished);
    glm::quat GetMagHandleRotationForProgressPosition(const glm::vec3& worldPoint) const;
    void MagButtonPressed();
    void MagButtonReleased();

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnDetectorInteractionStart(IInteractable* detector);
    void OnDetectorInteractionEnd(IInteractable* detector);
    void OnDetectMove(glm::vec3 move);
    void BringBack(float speed, bool refill, std::function<void()> OnFinished);
    void PlayAtCamera(const engine::Handle<engine::AudioSource>& source) const;
    void TurnButtonTowards(const engine::Handle<engine::Transform>& marker);
    void StopReturn();
    void ReleaseDetector();

    engine::Handle<engine::SceneObject> _touchableGO;
    engine::Handle<engine::Transform> moveDirectionTarget;
    engine::Handle<engine::Transform> magazineHandle;
    engine::Handle<engine::Transform> magHandleOriginalPoint, magHandleLeavePoint, magHandleMaximumPoint;
    engine::Handle<engine::Transform> magDestroyPoint;
    float magLeaveSpeed = 0.6f;
    engine::Handle<engine::AudioSource> magOutSound, magInSound, magDropSound;
    engine::Handle<engine::SceneObject> magButton;
    engine::Handle<engine::Transform> magStartRotataion, magEndRotation;

    TransformPath _transformPath;
    std::shared_ptr<MultiLinerInteractionDetector> linearInteractionDetector_;
    bool _enableInteraction = false;
    State _currentState = State::NONE;
    InterfaceRef<IInteractionProvider> _interactionProvider;
    bool inilized_ = false;
    engine::Handle<TransformCoroutine> returnRunner_;
    TransformCoroutineSet runners_; // every move it started, stopped when it goes
};

BW_ENUM_NAMES(MagazineHolder::State, {"NONE", MagazineHolder::State::NONE},
              {"INTERACTION", MagazineHolder::State::INTERACTION}, {"LEAVED", MagazineHolder::State::LEAVED},
              {"AUTO_MOVING", MagazineHolder::State::AUTO_MOVING});
