// The gun selection ("SelectionScene"): GunSelectionController builds a row of 3D gun models
// from the catalogue, lets the player swipe it (or use the arrow keys) and snaps it to one
// gun; GunSelectionPanel shows that gun's details and buys a locked gun for coins or opens the
// workshop with an unlocked one. GunTileUI marks each model of the row.
//
// A gun whose template is missing is shown with the stand-in template (`_standInPrefab`) and
// the panel says so; this is logged once per gun. A stored selection that is no longer in the
// catalogue starts the row at the first gun.
//
// GunSelectionController designer fields: "contentTransform" (the row; its forward axis is the
// row direction), "extraZoomFactor" (0: no scaling), "setPositionLerpFactor" (snap speed),
// "_standInPrefab".
// GunSelectionPanel designer fields: "gunSelectionController", "gunNameTxt", "gunTypeTxt",
// "magNumberTxt", "cartridgeTxt", "_coinText" (Text), "_coinSetGO", "_buyBtn", "_playBtn"
// (objects), "previousAndNextButtons" (two Buttons), "minTimeBetweenClicks",
// "_confirmationPopUp", "confirmPopUpData", "noAds".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/Fields.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/GunDetails.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine
class TransformCoroutine;

class GunTileUI : public engine::Component {
public:
    static constexpr float DEFAULT_ROTATION_SPEED = 30.0f;
};

class GunSelectionController : public engine::Component {
public:
    static constexpr float MAX_CONSIDERABLE_WIDTH = 7.0f;

    static void DeclareFields(engine::FieldSet<GunSelectionController>& f);

    void SetPosition(int targetIndex, bool animate, std::function<void()> OnFinished);
    void MoveToNextPosition();
    void MoveToPreviousPosition();
    int GetNearestPosition() const;
    void GoToMainScene();

    int totalCount() const { return static_cast<int>(gunsDetails.size()); }
    std::vector<UpdatedGunDetailsDecorator> gunDetailsList() const { return gunsDetails; }
    int currentSelectedPosition() const { return currentSelectedPosition_; }
    bool inilized() const { return inilized_; }
    bool IsStandIn(int index) const;
    // The spacing of the guns on the row (world units).
    float distance() const;

    engine::Event<int> OnSelectedPositionChanged;

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Build();
    void SetCurrentSelectedPosition(int position);
    glm::vec3 TargetPosition(int index) const;
    void MoveContentTransform(const glm::vec3& position);
    void StopSnap();

    engine::Handle<engine::Transform> contentTransform;
    float extraZoomFactor = 0.0f;
    float setPositionLerpFactor = 6.0f;
    engine::TemplateRef _standInPrefab;

    std::vector<UpdatedGunDetailsDecorator> gunsDetails;
    std::vector<engine::Handle<engine::Transform>> gunsTransformList;
    std::vector<bool> standIns;
    bool dragging = false;
    bool autoPositioning = false;
    glm::vec2 lastPosition{0.0f};
    engine::Handle<TransformCoroutine> snap_;
    int currentSelectedPosition_ = -1;
    bool inilized_ = false;
};

class GunSelectionPanel : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<GunSelectionPanel>& f);

    void OnClickNextButton();
    void OnClickPreviousButton();
    void OnClickBuy();
    void OnClickPlayButton();
    void RefreshSelectedGun();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void OnSelected(int position);
    void SetupForGun(int position);
    bool AcceptClick();

    engine::Handle<GunSelectionController> gunSelectionController;
    engine::Handle<engine::Text> gunNameTxt, gunTypeTxt, magNumberTxt, cartridgeTxt, _coinText;
    engine::Handle<engine::SceneObject> _coinSetGO, _buyBtn, _playBtn;
    std::vector<engine::Handle<engine::Button>> previousAndNextButtons;
    float minTimeBetweenClicks = 0.3f;
    engine::Handle<ConfirmationPopUp> _confirmationPopUp;
    std::shared_ptr<ConfirmPopUpData> confirmPopUpData, noAds;

    double lastClickedTime = -1e9;
    std::shared_ptr<UpdatedGunDetailsDecorator> selectedGunDetails;
    int selectedPosition_ = -1;
    bool subscribed_ = false;
};
