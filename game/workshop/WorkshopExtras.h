// Three aids for watching the mechanism in the workshop:
//
//   XRayView       the receiver and furniture draw see-through (a pale ghost), so the bolt,
//                  the trigger group, the selector, the cartridges and the magazine follower
//                  can be watched while the gun cycles. Any number of toggles drive it and
//                  are kept in step; it holds through slow motion and mode changes, and is
//                  dropped with the gun.
//   WorkshopHints  on the first visits a marker over the bolt, then the trigger, then the
//                  magazine of the current gun (one at a time, in simulation mode) says what to
//                  do with it; a marker goes for good (in the preference store) once its part
//                  has been worked, by hand or by the panel's buttons.
//   AmmoReadout    rounds in the magazine or tube, and what sits in the chamber.
//
// Designer fields: XRayView "_toggles" (Toggles), "_tint" (colour with alpha), "_keepNames"
// (names of parts that stay solid besides the moving parts and cartridges); WorkshopHints
// "_boltMarker", "_triggerMarker", "_magazineMarker" (FollowButtons); AmmoReadout "_text".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "engine/math/Color.h"
#include "game/gun/Gun.h"

namespace engine {
class Material;
class MeshRenderer;
class Text;
class Toggle;
} // namespace engine
class FollowButton;
class MagazineHolder;

class XRayView : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<XRayView>& f);

    bool xRay() const { return on_; }
    void SetXRay(bool on);
    void Toggle();
    // Whether a renderer under the gun stays solid: the moving parts, cartridges and named parts.
    bool KeepsSolid(const engine::MeshRenderer& renderer, const engine::SceneObject& gunRoot) const;
    std::size_t GhostCount() const { return ghosts_.size(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    struct Ghost {
        engine::Handle<engine::MeshRenderer> renderer;
        std::vector<std::shared_ptr<engine::Material>> materials;
    };
    void OnToggle(bool on);
    void Apply();
    void Restore();

    std::vector<engine::Handle<engine::Toggle>> _toggles;
    engine::Color _tint{0.62f, 0.8f, 1.0f, 0.16f};
    std::vector<std::string> _keepNames{"Follower", "DummyBullet", "LoadShell"};
    bool on_ = false;
    engine::Handle<Gun> ghostGun_;
    std::vector<Ghost> ghosts_;
    std::shared_ptr<engine::Material> ghostMaterial_;
};

class WorkshopHints : public engine::Component {
public:
    enum class Part { Bolt = 0, Trigger = 1, Magazine = 2 };
    static void DeclareFields(engine::FieldSet<WorkshopHints>& f);

    // The preference key that remembers a part was worked.
    static std::string KeyFor(Part part);
    static bool Done(Part part);
    bool Showing(Part part) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void OnGunMode(const Gun& gun, GunMode mode);
    void OnMagazineOut(const MagazineHolder& holder);
    void MarkDone(Part part);
    engine::Transform* TargetFor(Part part, Gun& gun) const;
    FollowButton* Marker(Part part) const;

    engine::Handle<FollowButton> _boltMarker, _triggerMarker, _magazineMarker;
    engine::Handle<Gun> gun_;
};

class AmmoReadout : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<AmmoReadout>& f);
    // The words for a supply ("Magazine" or "Tube"; count < 0: the magazine is out) and the
    // chamber (0 empty, 1 a live round, 2 a spent case).
    static std::string Describe(const std::string& supply, int count, int capacity, int chamber);
    const std::string& Shown() const { return shown_; }

protected:
    void OnFrame() override;

private:
    engine::Handle<engine::Text> _text;
    int count_ = -2, capacity_ = -2, chamber_ = -2;
    std::string shown_;
};

BW_ENUM_NAMES(WorkshopHints::Part, {"Bolt", WorkshopHints::Part::Bolt}, {"Trigger", WorkshopHints::Part::Trigger},
              {"Magazine", WorkshopHints::Part::Magazine});
