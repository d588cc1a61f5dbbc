// ShotGunBoltCarrier: the pump. Unless `_automatic`, drags are ignored and each touch is a tap:
// with the fore-end forward a tap runs it fully back at twice the return speed (throwing the
// case and feeding the next shell on the way), and with it at the rear the next tap runs it
// forward (carrying the shell into the chamber). A tap while it moves does nothing, and so does
// letting go. With the fore-end at the rear the gun cannot fire. An automatic carrier is the
// plain self-loading carrier.
//
//   NONE, forward --tap--> MOVING back (throw, feed) --at the rear, fed--> NONE, isHandleInMax
//   NONE, at the rear --tap--> MOVING forward --home--> NONE (loaded)
//
// Designer fields: those of BoltCarrier, "_automatic".
#pragma once

#include <functional>

#include "game/gun/BoltCarrier.h"

class ShotGunBoltCarrier : public BoltCarrier {
public:
    static void DeclareFields(engine::FieldSet<ShotGunBoltCarrier>& f);

    bool automatic() const { return _automatic; }
    void SetAutomatic(bool value) { _automatic = value; }
    // The fore-end rests at the rear.
    bool isHandleInMax() const { return isHandleInMax_; }
    void SetIsHandleInMax(bool value) { isHandleInMax_ = value; }
    // Loaded as the plain carrier is, and (automatic, or the fore-end not at the rear).
    bool loaded() const override;
    // Runs the fore-end to the rear at twice the return speed.
    void MoveTheHandleToMax(std::function<void()> OnFinished);
    // The rules of a pump's fields, broken ones described (empty: they hold).
    std::vector<std::string> ValidatePump() const;

protected:
    void OnDetectorInteractionStart(IInteractable* detector) override;
    void OnDetectorInteractionEnd(IInteractable* detector) override;
    void OnDetectLinearMove(glm::vec3 delta) override;

private:
    bool _automatic = false;
    bool isHandleInMax_ = false;
};
