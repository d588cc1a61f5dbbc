// The item strips: a horizontal strip at the bottom of the screen, one tile per item of a
// part builder, snapping so that one tile sits in the middle; the centred tile is previewed
// on the gun at once. Below the strip either the "equipped" mark shows (the centred item is
// the committed one) or the action text "Tap To Unlock" / "Tap To Equip". Tapping the centred
// tile unlocks or equips it; tapping another tile scrolls it to the middle.
//
//   ScrollTilePanel<T>                  one tile per model item, made from `tilePrefab`
//   ScrollTilePanelWithStepScroller<T>  the snapping scroller and the equip/unlock logic
//   StepScroller                        snapping on top of the ScrollRect on its object
//   BuildPartScrollPanel, BuildPartTileUI  the strip of one part builder and its tile
//
// Strip layout (StepScroller positions): the scroll content is anchored and pivoted at the
// viewport's left edge, tiles sit in a HorizontalLayoutGroup with their pivot at their
// centre, and a CenterAligner pads the layout so the first and last tiles can be centred.
//
// Designer fields: BuildPartScrollPanel "contentPanel", "tilePrefab", "_stepScroller",
// "equippedAndNonEquippedGos" ([equipped mark, action text object]), "anim" (an Animator
// with the bool "Show"); StepScroller "sensitiveStoppingSpeed", "sensitiveMinStoppingDistance",
// "sensitiveMaxStoppingDistance", "minSpeedRequireForDamping", "scoRect"; BuildPartTileUI
// "iconImage", "lockGo", "nameTxt", "_lockPrice", "button".
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"
#include "engine/ui/EventHandlers.h"
#include "game/customisation/BuildContracts.h"
#include "game/foundation/IInitializable.h"
#include "game/foundation/SharedContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Button;
class RectTransform;
class ScrollRect;
class Text;
class UiImage;
} // namespace engine

class IPageTile {
public:
    virtual ~IPageTile() = default;
    virtual bool isActive() const = 0;
    virtual void SetIsActive(bool active) = 0;
    virtual engine::RectTransform& rectTransform() const = 0;
    engine::Event<IPageTile*> OnClickedForNavigation;
};

template <typename T>
class IInitUI : public ISceneObject {
public:
    virtual const T& tile() const = 0;
    virtual void Init(T t, std::function<void()> clicked) = 0;
};

// ---------------------------------------------------------------- StepScroller

class StepScroller : public engine::Component,
                     public IInitializable<>,
                     public engine::IBeginDragHandler,
                     public engine::IEndDragHandler {
public:
    static void DeclareFields(engine::FieldSet<StepScroller>& f);

    bool Initialized() const override { return initialized_; }
    void Init() override;
    // Centres the tile at `position`: at once, or as a snap.
    void SetPostion(int position, bool isAnimate);
    int IndexForTile(const IPageTile* tile) const;
    IPageTile* selectedTile() const { return selectedTile_.Get(); }
    bool isAutoPositioning() const { return isAutoPositioning_; }
    bool isDragging() const { return isDragging_; }
    bool isFixedMoving() const { return isFixedMoving_; }
    engine::ScrollRect* scrollRect() const { return scoRect.Get(); }
    // The offset of a tile's centre from the middle of the viewport (UI units).
    float OffsetFromMiddle(const IPageTile& tile) const;
    // Whether a strip moving at velocity `v` with its nearest tile `a` off the middle is
    // snapped now (not while dragging or snapping; those are checked by the caller).
    static bool ShouldSnap(float v, float a, float stoppingSpeed, float minStoppingDistance,
                           float maxStoppingDistance, float minSpeedForDamping);

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    engine::Event<int> OnSelectionChanged;   // a new tile was committed as the centre
    engine::Event<int> OnAnimatingFinished;  // a snap ended

    float sensitiveStoppingSpeed = 300.0f;
    float sensitiveMinStoppingDistance = 20.0f;
    float sensitiveMaxStoppingDistance = 150.0f;
    float minSpeedRequireForDamping = 40.0f;
    float outSideScale = 1.0f, normalScale = 1.0f; // kept for designers; no behaviour reads them
    engine::Handle<engine::ScrollRect> scoRect;

protected:
    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void RefereshSelectedRect();
    void OnValueChanged(glm::vec2);
    void OnTileClicked(IPageTile* tile);
    void CommitTheSelected();
    void StartSnap(std::function<void()> callback);
    engine::Task AutoPositioning(std::function<void()> callback);
    float CentringX(const IPageTile& tile) const;

    std::vector<engine::Handle<IPageTile>> tiles_;
    engine::Handle<IPageTile> selectedTile_, lastSelectedTile_;
    engine::EventToken valueToken_;
    engine::Routine snap_;
    bool initialized_ = false, isAutoPositioning_ = false, isDragging_ = false, isFixedMoving_ = false;
};

// ---------------------------------------------------------------- the tile

class BuildPartTileUI : public engine::Component,
                        public IInitUI<std::shared_ptr<IBuildItem>>,
                        public IPageTile,
                        public IRefreshable {
public:
    static void DeclareFields(engine::FieldSet<BuildPartTileUI>& f);

    const std::shared_ptr<IBuildItem>& tile() const override { return tile_; }
    void Init(std::shared_ptr<IBuildItem> item, std::function<void()> clicked) override;
    void Refresh() override;
    bool isActive() const override { return isActive_; }
    void SetIsActive(bool active) override { isActive_ = active; }
    engine::RectTransform& rectTransform() const override;
    engine::SceneObject& sceneObject() const override { return Owner(); }
    engine::Transform& transform() const override { return GetTransform(); }
    // The button's press: the centred tile acts, another one asks to be centred.
    void OnClickButton();

    engine::Handle<engine::UiImage> iconImage;
    engine::Handle<engine::SceneObject> lockGo;
    engine::Handle<engine::Text> nameTxt;
    engine::Handle<engine::Text> _lockPrice;
    engine::Handle<engine::Button> button;

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<IBuildItem> tile_;
    std::function<void()> callback_;
    engine::EventToken clickToken_;
    bool isActive_ = false;
};

// ---------------------------------------------------------------- the strip

class BuildPartScrollPanel : public engine::Component, public IInitializable<>, public IShowHideable {
public:
    using Item = std::shared_ptr<IBuildItem>;

    static constexpr const char* NO_BUILD_PART = "You have to setup build part before Init Called";
    static constexpr const char* TAP_TO_UNLOCK = "Tap To Unlock";
    static constexpr const char* TAP_TO_EQUIP = "Tap To Equip";
    static constexpr float SHOW_SECONDS = 0.5f;

    static void DeclareFields(engine::FieldSet<BuildPartScrollPanel>& f);

    // ScrollTilePanel
    bool Initialized() const override { return initialized_; }
    void Init() override;
    const std::vector<IInitUI<Item>*>& uiTilesList() const { return uiTilesList_; }
    IInitUI<Item>* GetUITileForTile(const IBuildItem* item) const;
    engine::Event<const std::vector<IInitUI<Item>*>&> OnTileCreated;

    // ScrollTilePanelWithStepScroller
    int currentIndex() const;
    std::optional<int> selectionIndex() const;
    Item selectedItem() const;
    Item currentActiveItem() const;
    StepScroller* stepScroller();
    void RefreshEquippedUI();
    engine::Event<Item> OnSelectionChanged;

    // BuildPartScrollPanel
    IItemablePartBuild* BuildPart() const { return buildPart_.Get(); }
    void SetBuildPart(IItemablePartBuild* builder) { buildPart_.Reset(builder); }
    bool Showing() const override { return showing_; }
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;
    engine::Event<Item> OnEquipped;
    // The action text below the strip ("Tap To Equip", "Tap To Unlock"), empty when equipped.
    std::string actionText() const;

    engine::Handle<engine::RectTransform> contentPanel;
    engine::TemplateRef tilePrefab;
    engine::Handle<StepScroller> _stepScroller;
    std::vector<engine::Handle<engine::SceneObject>> equippedAndNonEquippedGos;
    engine::Handle<engine::Animator> anim;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    engine::Task InitializeCor();
    void CreateItems(std::vector<Item> items);
    void OnItemClicked(const Item& item);
    void OnStepScrollerSelectionChanged(int index);
    void TabToUnlock();
    void TabToSelectOrEquipped();
    void SetShowParameter(bool show);
    void After(float seconds, std::function<void()> onFinished);

    engine::Handle<IItemablePartBuild> buildPart_;
    std::vector<IInitUI<Item>*> uiTilesList_;
    std::vector<engine::Handle<engine::Component>> tileHandles_;
    std::vector<Item> tiles_;
    engine::Routine init_;
    std::vector<engine::Routine> waits_;
    bool initialized_ = false;
    bool showing_ = false;
};
