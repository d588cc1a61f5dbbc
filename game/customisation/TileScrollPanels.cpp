/*
 * Runs a horizontal strip of item tiles that settles with one tile in the middle, and ties that
 * tile to a part builder. The panel creates a tile per item, then lets the scroller collect them,
 * so an index means the same place in both. A drag, a tap on a side tile or a direct positioning
 * ends in CommitTheSelected, whose event makes a showing panel preview the item. Tapping the
 * active tile goes back to the panel, which equips or unlocks the previewed item. Hiding the panel
 * drops a preview that was not equipped.
 */
#include "game/customisation/TileScrollPanels.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------- StepScroller

void StepScroller::DeclareFields(engine::FieldSet<StepScroller>& f) {
    f.Add("sensitiveStoppingSpeed", &StepScroller::sensitiveStoppingSpeed);
    f.Add("sensitiveMinStoppingDistance", &StepScroller::sensitiveMinStoppingDistance);
    f.Add("sensitiveMaxStoppingDistance", &StepScroller::sensitiveMaxStoppingDistance);
    f.Add("minSpeedRequireForDamping", &StepScroller::minSpeedRequireForDamping);
    f.Add("outSideScale", &StepScroller::outSideScale);
    f.Add("normalScale", &StepScroller::normalScale);
    f.Add("scoRect", &StepScroller::scoRect);
}

void StepScroller::Init() {
    if (initialized_) return;
    if (!scoRect.Get()) scoRect = Owner().GetComponent<engine::ScrollRect>();
    engine::ScrollRect* scroll = scoRect.Get();
    // Without a scroll view the scroller stays uninitialised: OnFrame does nothing, and a later
    // Init tries again.
    if (!scroll || !scroll->Content()) {
        engine::Log::Error(Path() + ": StepScroller: needs a ScrollRect with its content on its object");
        return;
    }
    for (auto& t : tiles_)
        if (IPageTile* tile = t.Get()) tile->OnClickedForNavigation.RemoveAllOf(this);
    tiles_.clear();
    // The order of the children gives each tile its index, which IndexForTile reports and
    // SetPostion accepts. Children without an IPageTile are passed over and take no index.
    for (engine::SceneObject* child : scroll->Content()->Owner().Children())
        if (auto* tile = child->GetComponent<IPageTile>()) {
            tiles_.emplace_back(tile);
            tile->OnClickedForNavigation.Add(this, &StepScroller::OnTileClicked);
        }
    RefereshSelectedRect();
    scroll->StopMovement();
    // This drops every listener of the scroll view, not just the scroller's own, so other code
    // must subscribe after Init.
    scroll->OnValueChanged.Clear();
    valueToken_ = scroll->OnValueChanged.Add([self = engine::Handle<StepScroller>(this)](glm::vec2 v) {
        if (StepScroller* s = self.Get()) s->OnValueChanged(v);
    });
    glm::vec2 p = scroll->Content()->AnchoredPosition();
    scroll->Content()->SetAnchoredPosition({0.0f, p.y});
    initialized_ = true;
}

void StepScroller::OnDisabled() {
    // A snap stops with its host; the scroll view must not stay disabled or half-way.
    if (isAutoPositioning_) {
        isAutoPositioning_ = false;
        // The interrupted snap will not reach its callback, which normally clears this flag. Left
        // set, it would make OnTileClicked ignore later taps.
        isFixedMoving_ = false;
        if (engine::ScrollRect* scroll = scoRect.Get()) scroll->SetEnabled(true);
    }
    isDragging_ = false;
}

void StepScroller::OnDestroyed() {
    for (auto& t : tiles_)
        if (IPageTile* tile = t.Get()) tile->OnClickedForNavigation.RemoveAllOf(this);
    if (engine::ScrollRect* scroll = scoRect.Get()) scroll->OnValueChanged.Remove(valueToken_);
}

// Signed distance of the tile's centre from the middle of the viewport, negative to the left. With
// a viewport 600 wide, content at x = -200 and a tile centred at 450 inside it, the result is -200
// + 450 - 300 = -50.
float StepScroller::OffsetFromMiddle(const IPageTile& tile) const {
    engine::ScrollRect* scroll = scoRect.Get();
    if (!scroll || !scroll->Content()) return 0.0f;
    const engine::RectTransform& content = *scroll->Content();
    const float tileX = tile.rectTransform().RectIn(content.GetTransform()).Center().x;
    return content.AnchoredPosition().x + tileX - scroll->Viewport().Size().x * 0.5f;
}

// The content x at which OffsetFromMiddle becomes 0: in the same example 300 - 450 = -150. The
// scroll view and its content are not checked here, so callers must do it first.
float StepScroller::CentringX(const IPageTile& tile) const {
    engine::ScrollRect* scroll = scoRect.Get();
    const engine::RectTransform& content = *scroll->Content();
    const float tileX = tile.rectTransform().RectIn(content.GetTransform()).Center().x;
    return scroll->Viewport().Size().x * 0.5f - tileX;
}

int StepScroller::IndexForTile(const IPageTile* tile) const {
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].Get() == tile && tile) return static_cast<int>(i);
    // Also the answer for a null tile, so listeners of the index events must expect -1.
    return -1;
}

// Picks the tile nearest to the middle. On a tie the earlier tile stays, destroyed tiles are
// skipped, and with no live tile the selection becomes empty.
void StepScroller::RefereshSelectedRect() {
    IPageTile* best = nullptr;
    float bestOffset = 0.0f;
    for (auto& t : tiles_) {
        IPageTile* tile = t.Get();
        if (!tile) continue;
        const float offset = std::abs(OffsetFromMiddle(*tile));
        if (!best || offset < bestOffset) {
            best = tile;
            bestOffset = offset;
        }
    }
    selectedTile_.Reset(best);
}

void StepScroller::OnValueChanged(glm::vec2) {
    // During a move to a chosen tile the selection is pinned; otherwise the tiles passing the
    // middle on the way would replace the target.
    if (!isFixedMoving_) RefereshSelectedRect();
}

void StepScroller::OnFrame() {
    // A running snap or a finger on the strip already controls the position, so no new snap may
    // start.
    if (!initialized_ || isAutoPositioning_ || isDragging_) return;
    engine::ScrollRect* scroll = scoRect.Get();
    IPageTile* selected = selectedTile_.Get();
    if (!scroll || !selected) return;
    if (!ShouldSnap(scroll->Velocity().x, OffsetFromMiddle(*selected), sensitiveStoppingSpeed,
                    sensitiveMinStoppingDistance, sensitiveMaxStoppingDistance, minSpeedRequireForDamping))
        return;
    // Remaining inertia would pull against the snap, so it is removed first.
    scroll->StopMovement();
    StartSnap(nullptr);
}

bool StepScroller::ShouldSnap(float v, float a, float stoppingSpeed, float minStoppingDistance,
                              float maxStoppingDistance, float minSpeedForDamping) {
    const float speed = std::abs(v);
    // A strip at rest is left alone here even when off-centre; OnEndDrag covers a release without
    // speed.
    if (speed == 0.0f || speed > stoppingSpeed) return false; // still or coasting
    if (std::abs(a) <= 5.0f) return false;                   // near enough to the middle
    if (speed <= minSpeedForDamping) return true;
    // Moving: snap only to a tile that lies ahead in the direction of motion, beyond what the
    // strip still covers by itself and not too far.
    const float m = speed * minStoppingDistance / stoppingSpeed;
    // The distance m grows with speed. With stoppingSpeed 200, minStoppingDistance 50 and
    // maxStoppingDistance 150, a speed of 100 gives m = 25: v = 100 snaps for a between 25 and
    // 150, v = -100 for a between -150 and -25.
    return v > 0 ? (m < a && a < maxStoppingDistance) : (-maxStoppingDistance < a && a < -m);
}

void StepScroller::OnBeginDrag(engine::PointerEventData&) {
    // A drag that begins during a snap is not registered, so the snap keeps its target.
    if (isAutoPositioning_ || isFixedMoving_) return;
    if (engine::ScrollRect* scroll = scoRect.Get()) scroll->SetMovementType(engine::MovementType::Elastic);
    isDragging_ = true;
}

void StepScroller::OnEndDrag(engine::PointerEventData&) {
    isDragging_ = false;
    engine::ScrollRect* scroll = scoRect.Get();
    // A slow release snaps at once. After a faster one the strip coasts, and OnFrame decides when
    // it has slowed down enough.
    if (scroll && std::abs(scroll->Velocity().x) <= minSpeedRequireForDamping) StartSnap(nullptr);
}

void StepScroller::OnTileClicked(IPageTile* tile) {
    if (isFixedMoving_ || isAutoPositioning_) return;
    // Set before the snap starts, so that OnValueChanged leaves the tapped tile selected until the
    // callback clears the flag.
    isFixedMoving_ = true;
    selectedTile_.Reset(tile);
    engine::Handle<StepScroller> self(this);
    StartSnap([self] {
        if (StepScroller* s = self.Get()) s->isFixedMoving_ = false;
    });
}

void StepScroller::CommitTheSelected() {
    IPageTile* selected = selectedTile_.Get();
    // Committing the same tile twice does nothing, so listeners hear one event per change and
    // callers may commit freely.
    if (!selected || selected == lastSelectedTile_.Get()) return;
    OnSelectionChanged.Raise(IndexForTile(selected));
    if (IPageTile* last = lastSelectedTile_.Get(); last && last != selected) last->SetIsActive(false);
    selected->SetIsActive(true);
    lastSelectedTile_.Reset(selected);
}

void StepScroller::StartSnap(std::function<void()> callback) {
    if (isAutoPositioning_) return; // a second snap request during a snap ends at once
    // A routine needs an active host. The callback still runs, because callers rely on it to clear
    // isFixedMoving_.
    if (!IsActiveAndEnabled()) {
        if (callback) callback();
        return;
    }
    snap_ = StartRoutine(AutoPositioning(std::move(callback)));
}

// Eases the content towards the selected tile and commits on the way. From x = 0 to -300 the
// commit comes once the content is past -210, the scroll view is enabled again past -285, and the
// loop ends within 0.5 of the target, after which the exact position is set.
engine::Task StepScroller::AutoPositioning(std::function<void()> callback) {
    engine::ScrollRect* scroll = scoRect.Get();
    IPageTile* selected = selectedTile_.Get();
    if (!scroll || !selected || !scroll->Content()) {
        if (callback) callback();
        co_return;
    }
    engine::RectTransform& content = *scroll->Content();
    // The scroll view is switched off so that it does not move the content while the routine does.
    scroll->SetEnabled(false);
    isAutoPositioning_ = true;
    const float targetX = CentringX(*selected);
    const float startX = content.AnchoredPosition().x;
    constexpr float rate = 7.0f;
    bool committed = false;
    while (std::abs(content.AnchoredPosition().x - targetX) > 0.5f) {
        glm::vec2 p = content.AnchoredPosition();
        // Each frame covers a share of the remaining way: a frame of 0.02 s gives 0.14, so a gap
        // of 100 shrinks to 86. The cap at 1 keeps a long frame from overshooting the target.
        const float t = std::min(1.0f, GetWorld().GetTime().deltaTime * rate);
        p.x = p.x + (targetX - p.x) * t;
        content.SetAnchoredPosition(p);
        co_await engine::NextFrame();
        // The tile may be destroyed during the wait. The content still goes to the target, but
        // nothing more is committed and the finishing event carries -1.
        if (!selectedTile_.Get()) break;
        const float progress =
            targetX == startX ? 1.0f : std::abs((content.AnchoredPosition().x - startX) / (targetX - startX));
        if (!committed && progress > 0.7f) {
            committed = true;
            CommitTheSelected();
        }
        if (progress > 0.95f && !scroll->Enabled()) scroll->SetEnabled(true);
    }
    glm::vec2 p = content.AnchoredPosition();
    content.SetAnchoredPosition({targetX, p.y});
    // A strip dragged (nearly) onto a tile arrives before 70 % of a snap: the centred tile is
    // still the one the player sees, so it is committed here.
    if (!committed) CommitTheSelected();
    scroll->StopMovement();
    // Unrestricted lets an end tile rest in the middle even where that takes the content past its
    // bounds. OnBeginDrag returns to Elastic.
    scroll->SetMovementType(engine::MovementType::Unrestricted);
    if (callback) callback();
    OnAnimatingFinished.Raise(IndexForTile(selectedTile_.Get()));
    // Cleared after the callback and the event, so a snap requested from inside either of them is
    // ignored.
    isAutoPositioning_ = false;
    scroll->SetEnabled(true);
}

// Centres the tile at an index, by a snap or in one step. An index out of range or a destroyed
// tile changes nothing.
void StepScroller::SetPostion(int position, bool isAnimate) {
    if (tiles_.empty() || position < 0 || position >= static_cast<int>(tiles_.size())) return;
    IPageTile* tile = tiles_[static_cast<std::size_t>(position)].Get();
    if (!tile) return;
    selectedTile_.Reset(tile);
    if (isAnimate) {
        // Committed ahead of the movement, so listeners react at once; the commit inside the snap
        // then finds the same tile and stays silent.
        CommitTheSelected();
        isFixedMoving_ = true;
        engine::Handle<StepScroller> self(this);
        StartSnap([self] {
            if (StepScroller* s = self.Get()) s->isFixedMoving_ = false;
        });
        return;
    }
    engine::ScrollRect* scroll = scoRect.Get();
    if (!scroll || !scroll->Content()) return;
    // Leftover speed would carry the strip off the tile placed here.
    scroll->StopMovement();
    glm::vec2 p = scroll->Content()->AnchoredPosition();
    scroll->Content()->SetAnchoredPosition({CentringX(*tile), p.y});
    scroll->StopMovement();
    CommitTheSelected();
}

// ---------------------------------------------------------------- BuildPartTileUI

void BuildPartTileUI::DeclareFields(engine::FieldSet<BuildPartTileUI>& f) {
    f.Add("iconImage", &BuildPartTileUI::iconImage);
    f.Add("lockGo", &BuildPartTileUI::lockGo);
    f.Add("nameTxt", &BuildPartTileUI::nameTxt);
    f.Add("_lockPrice", &BuildPartTileUI::_lockPrice);
    f.Add("button", &BuildPartTileUI::button);
    f.AddMethod("OnClickButton", &BuildPartTileUI::OnClickButton);
}

engine::RectTransform& BuildPartTileUI::rectTransform() const { return engine::RectTransform::Of(Owner()); }

void BuildPartTileUI::OnCreated() {
    if (engine::Button* b = button.Get())
        clickToken_ = b->OnClick.Add([self = engine::Handle<BuildPartTileUI>(this)] {
            if (BuildPartTileUI* t = self.Get()) t->OnClickButton();
        });
}

void BuildPartTileUI::OnDestroyed() {
    if (engine::Button* b = button.Get()) b->OnClick.Remove(clickToken_);
}

void BuildPartTileUI::Init(std::shared_ptr<IBuildItem> item, std::function<void()> clicked) {
    tile_ = std::move(item);
    callback_ = std::move(clicked);
    Refresh();
}

void BuildPartTileUI::Refresh() {
    // There is nothing to draw until Init has handed over an item.
    if (!tile_) return;
    if (engine::UiImage* icon = iconImage.Get()) {
        const auto sprite = tile_->Icon();
        icon->SetSprite(sprite ? sprite->Name() : std::string());
        icon->Owner().SetActive(sprite != nullptr); // no icon: the name alone, not an empty box
    }
    if (engine::Text* name = nameTxt.Get()) name->SetText(tile_->Name());
    if (engine::Text* price = _lockPrice.Get()) price->SetText(std::to_string(tile_->LockDetails().Coins));
    if (engine::SceneObject* lock = lockGo.Get()) lock->SetActive(tile_->Locked());
}

void BuildPartTileUI::OnClickButton() {
    // A tile that is not active only asks the scroller to bring it to the middle; its item is
    // acted on by a tap once it is active.
    if (isActive_) {
        if (callback_) callback_();
    } else {
        OnClickedForNavigation.Raise(this);
    }
}

// ---------------------------------------------------------------- BuildPartScrollPanel

void BuildPartScrollPanel::DeclareFields(engine::FieldSet<BuildPartScrollPanel>& f) {
    f.Add("contentPanel", &BuildPartScrollPanel::contentPanel);
    f.Add("tilePrefab", &BuildPartScrollPanel::tilePrefab);
    f.Add("_stepScroller", &BuildPartScrollPanel::_stepScroller);
    f.Add("equippedAndNonEquippedGos", &BuildPartScrollPanel::equippedAndNonEquippedGos);
    f.Add("anim", &BuildPartScrollPanel::anim);
    f.AddProperty("Showing", [](const BuildPartScrollPanel& p) { return engine::Json(p.Showing()); });
    f.AddProperty("actionText", [](const BuildPartScrollPanel& p) { return engine::Json(p.actionText()); });
}

StepScroller* BuildPartScrollPanel::stepScroller() {
    // Searched on first use and then kept, with inactive children included because the strip may
    // be hidden at that time.
    if (!_stepScroller.Get()) _stepScroller = Owner().GetComponentInChildren<StepScroller>(true);
    return _stepScroller.Get();
}

void BuildPartScrollPanel::Init() {
    // The build part must be assigned before Init. A repeated call during or after the set-up is
    // ignored.
    if (!BuildPart()) throw std::logic_error(NO_BUILD_PART);
    if (initialized_ || init_.IsRunning()) return;
    init_ = StartRoutine(InitializeCor());
}

engine::Task BuildPartScrollPanel::InitializeCor() {
    SetShowParameter(false);
    // The tiles must exist before the scroller's Init, which collects them only once.
    CreateItems(BuildPart()->BuildItems());
    co_await engine::EndOfFrame();
    if (StepScroller* scroller = stepScroller()) {
        scroller->Init();
        while (!scroller->Initialized()) co_await engine::NextFrame();
        // The strip is not showing yet, so this positioning raises the selection event without
        // selecting an item in the builder.
        scroller->SetPostion(currentIndex(), false);
    }
    initialized_ = true;
}

void BuildPartScrollPanel::CreateItems(std::vector<Item> items) {
    tiles_ = std::move(items);
    uiTilesList_.clear();
    tileHandles_.clear();
    engine::RectTransform* parent = contentPanel.Get();
    for (const Item& item : tiles_) {
        engine::SceneObject* go = engine::Instantiate(tilePrefab, parent ? &parent->Owner() : &Owner());
        if (!go) continue;
        go->SetName("Tile" + std::to_string(uiTilesList_.size())); // found by its place in the strip
        go->GetTransform().SetLocalScale(glm::vec3(1.0f));
        auto& rect = engine::RectTransform::Of(*go);
        glm::vec3 p = rect.AnchoredPosition3D();
        rect.SetAnchoredPosition3D({p.x, p.y, 0.0f});
        auto* ui = go->GetComponent<IInitUI<Item>>();
        if (!ui) continue;
        engine::Handle<BuildPartScrollPanel> self(this);
        // The callback holds the item itself, so it keeps the item alive, while the panel is held
        // by a handle and may be gone when the tap comes.
        ui->Init(item, [self, item] {
            if (BuildPartScrollPanel* panel = self.Get()) panel->OnItemClicked(item);
        });
        uiTilesList_.push_back(ui);
        // Kept in step with uiTilesList_, whose plain pointers cannot tell whether a tile still
        // exists. GetUITileForTile asks the handle before it touches the pointer.
        tileHandles_.emplace_back(dynamic_cast<engine::Component*>(ui));
    }
    OnTileCreated.Raise(uiTilesList_);
}

IInitUI<BuildPartScrollPanel::Item>* BuildPartScrollPanel::GetUITileForTile(const IBuildItem* item) const {
    for (std::size_t i = 0; i < uiTilesList_.size(); ++i)
        if (tileHandles_[i].Get() && uiTilesList_[i]->tile().get() == item) return uiTilesList_[i];
    return nullptr;
}

int BuildPartScrollPanel::currentIndex() const {
    IItemablePartBuild* b = BuildPart();
    // With nothing active the first tile counts as current, so the strip always has a place to
    // start from.
    return b ? b->CurrentlyActive().value_or(0) : 0;
}

std::optional<int> BuildPartScrollPanel::selectionIndex() const {
    IItemablePartBuild* b = BuildPart();
    return b ? b->Selected() : std::nullopt;
}

BuildPartScrollPanel::Item BuildPartScrollPanel::selectedItem() const {
    const auto i = selectionIndex();
    return i && *i >= 0 && *i < static_cast<int>(tiles_.size()) ? tiles_[static_cast<std::size_t>(*i)] : nullptr;
}

BuildPartScrollPanel::Item BuildPartScrollPanel::currentActiveItem() const {
    const int i = currentIndex();
    return i >= 0 && i < static_cast<int>(tiles_.size()) ? tiles_[static_cast<std::size_t>(i)] : nullptr;
}

std::string BuildPartScrollPanel::actionText() const {
    // An empty selection differs from index 0, so a slot without a committed item still offers an
    // action on its first tile.
    if (selectionIndex() == std::optional<int>(currentIndex())) return {};
    const Item shown = currentActiveItem();
    return shown && shown->Locked() ? TAP_TO_UNLOCK : TAP_TO_EQUIP;
}

void BuildPartScrollPanel::RefreshEquippedUI() {
    // Exactly two objects are expected: the first is shown while the current item is the committed
    // one, the second carries the action text otherwise.
    if (equippedAndNonEquippedGos.size() != 2) return;
    engine::SceneObject* equipped = equippedAndNonEquippedGos[0].Get();
    engine::SceneObject* action = equippedAndNonEquippedGos[1].Get();
    const bool same = selectionIndex() == std::optional<int>(currentIndex());
    if (!same && action)
        if (auto* text = action->GetComponentInChildren<engine::Text>(true)) text->SetText(actionText());
    if (equipped) equipped->SetActive(same);
    if (action) action->SetActive(!same);
}

void BuildPartScrollPanel::OnEnabled() {
    if (StepScroller* scroller = stepScroller())
        scroller->OnSelectionChanged.Add(this, &BuildPartScrollPanel::OnStepScrollerSelectionChanged);
}

void BuildPartScrollPanel::OnDisabled() {
    // Uses the stored pointer instead of stepScroller(), since a scroller never found was never
    // subscribed to.
    if (StepScroller* scroller = _stepScroller.Get())
        scroller->OnSelectionChanged.Remove(this, &BuildPartScrollPanel::OnStepScrollerSelectionChanged);
}

void BuildPartScrollPanel::OnDestroyed() { waits_.clear(); }

void BuildPartScrollPanel::OnStepScrollerSelectionChanged(int index) {
    if (index < 0 || index >= static_cast<int>(tiles_.size())) return;
    // Only a showing strip may change the preview. The event below is raised in both cases.
    if (showing_) {
        if (IItemablePartBuild* b = BuildPart()) b->SelectItem(tiles_[static_cast<std::size_t>(index)]->Id());
        RefreshEquippedUI();
    }
    OnSelectionChanged.Raise(tiles_[static_cast<std::size_t>(index)]);
}

void BuildPartScrollPanel::OnItemClicked(const Item& item) {
    if (item && item->Locked()) TabToUnlock();
    else TabToSelectOrEquipped();
}

void BuildPartScrollPanel::TabToUnlock() {
    IItemablePartBuild* b = BuildPart();
    const Item item = currentActiveItem();
    if (!b || !item) return;
    engine::Handle<BuildPartScrollPanel> self(this);
    // The answer may come after a pop-up, when the panel could be gone. The result is not
    // examined: lock sign and action text are read afresh either way.
    b->UnlockItem(item->Id(), [self, item](bool) {
        BuildPartScrollPanel* panel = self.Get();
        if (!panel) return;
        panel->RefreshEquippedUI();
        if (auto* tile = panel->GetUITileForTile(item.get()))
            if (auto* refreshable = dynamic_cast<IRefreshable*>(tile)) refreshable->Refresh();
    });
}

void BuildPartScrollPanel::TabToSelectOrEquipped() {
    IItemablePartBuild* b = BuildPart();
    // No preview is waiting, so there is nothing to commit and OnEquipped stays silent.
    if (!b || b->CurrentlyActive() == b->Selected()) return;
    b->CommitSelection();
    RefreshEquippedUI();
    if (b->Selected()) OnEquipped.Raise(selectedItem());
}

void BuildPartScrollPanel::SetShowParameter(bool show) {
    static const int showId = engine::Animator::StringToHash("Show");
    if (engine::Animator* a = anim.Get()) a->SetBool(showId, show);
    // A hidden strip lies over the others in the same place: it must not take their touches.
    if (auto* group = Owner().GetComponent<engine::CanvasGroup>()) {
        group->SetBlocksRaycasts(show);
        group->SetInteractable(show);
    }
}

void BuildPartScrollPanel::After(float seconds, std::function<void()> onFinished) {
    if (!onFinished) return;
    // An inactive panel cannot run a routine, so the callback is called at once instead of being
    // lost.
    if (seconds <= 0.0f || !IsActiveAndEnabled()) {
        onFinished();
        return;
    }
    // The values are passed as parameters, not captured: parameters live in the coroutine's own
    // frame, whereas captures would vanish with the temporary lambda at the first wait.
    waits_.push_back(StartRoutine([](float s, std::function<void()> done) -> engine::Task {
        co_await engine::WaitSeconds(s);
        done();
    }(seconds, std::move(onFinished))));
}

void BuildPartScrollPanel::Show(bool animate, std::function<void()> onFinished) {
    if (showing_) return;
    showing_ = true;
    if (StepScroller* scroller = stepScroller()) scroller->SetPostion(currentIndex(), false);
    // Called directly because the scroller raises no event when its tile was already committed,
    // for instance during set-up. The builder and the equipped sign must be brought up to date
    // even then.
    OnStepScrollerSelectionChanged(currentIndex());
    SetShowParameter(true);
    After(animate ? SHOW_SECONDS : 0.0f, std::move(onFinished));
}

void BuildPartScrollPanel::Hide(bool animate, std::function<void()> onFinished) {
    if (!showing_) return;
    SetShowParameter(false);
    After(animate ? SHOW_SECONDS : 0.0f, std::move(onFinished));
    // A preview that was never equipped ends with the strip, so the gun goes back to its committed
    // item.
    if (selectionIndex() != std::optional<int>(currentIndex()))
        if (IItemablePartBuild* b = BuildPart()) b->RevertItem();
    showing_ = false;
}
