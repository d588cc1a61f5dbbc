/*
 * Drives the part builders of one gun as a unit: it hands them the gun, reports whether any has
 * unsaved changes, and saves or reverts them together. SetGun has to come before the first Init,
 * which passes the gun on to the parts. Save and Revert both work from the builders' own dirty
 * state.
 */
#include "game/customisation/GunBuilder.h"

#include "engine/data/Fields.h"
#include "game/gun/Gun.h"
#include "game/storage/SavedStateBroadcast.h"

#include <stdexcept>

// A plain UndoAction wins if both are set, and OnFinished is raised right after it. The callback
// form receives the OnFinished snapshot instead, leaving the action to signal its end. With
// neither set, nothing is raised.
void UndoCommand::Execute() {
    if (UndoAction) {
        UndoAction();
        OnFinished.Raise();
    } else if (UndoActionWithCallback) {
        UndoActionWithCallback(OnFinished.Snapshot());
    }
}

void GunBuilder::ButtonAndPartBuild::DeclareFields(engine::FieldSet<ButtonAndPartBuild>& f) {
    f.Add("_partBuilder", &ButtonAndPartBuild::_partBuilder);
    f.Add("_buttonPrefab", &ButtonAndPartBuild::_buttonPrefab);
    f.Add("_targetTransform", &ButtonAndPartBuild::_targetTransform);
}

void GunBuilder::DeclareFields(engine::FieldSet<GunBuilder>& f) {
    f.Add("allPartBuilds", &GunBuilder::allPartBuilds);
    f.Add("_buttonAndPartBuilders", &GunBuilder::_buttonAndPartBuilders);
    f.Add("_initialBuilders", &GunBuilder::_initialBuilders);
    f.AddProperty("dirty", [](const GunBuilder& b) { return engine::Json(b.dirty()); });
}

void GunBuilder::SetGun(::Gun* g) { gun.Reset(g); }
::Gun* GunBuilder::Gun() const { return gun.Get(); }

void GunBuilder::Init() {
    if (!gun.Get()) throw std::logic_error(NO_GUN);
    if (initialized_) return;
    for (IPartBuild* builder : partBuilders()) {
        auto* part = dynamic_cast<PartBuild*>(builder);
        // The gun goes in before the builder's own Init, so that Init can already rely on it.
        if (part) part->SetGun(gun.Get());
        if (auto* initializable = dynamic_cast<IInitializable<>*>(builder)) initializable->Init();
    }
    // Set last: if a builder's Init throws, the flag stays false and the next call goes through
    // all builders again.
    initialized_ = true;
}

namespace {
// Handles that no longer resolve are skipped, so callers need no null checks.
std::vector<IPartBuild*> Builders(const std::vector<engine::Handle<PartBuild>>& list) {
    std::vector<IPartBuild*> out;
    out.reserve(list.size());
    for (const auto& h : list)
        if (PartBuild* b = h.Get()) out.push_back(b);
    return out;
}
} // namespace

std::vector<IPartBuild*> GunBuilder::partBuilders() const { return Builders(allPartBuilds); }
std::vector<IPartBuild*> GunBuilder::initialBuilders() const { return Builders(_initialBuilders); }

const IPartBuilderUIDetails& GunBuilder::GetUIDetailsForPartBuilder(const ItemablePartBuilder* partBuilder) const {
    for (const ButtonAndPartBuild& entry : _buttonAndPartBuilders)
        if (entry._partBuilder.Get() == partBuilder) return entry;
    // Static, so the reference returned for an unlisted builder stays valid after the call; its
    // fields are empty.
    static const ButtonAndPartBuild none;
    return none;
}

bool GunBuilder::dirty() const {
    for (IPartBuild* builder : partBuilders())
        if (builder->dirty()) return true;
    return false;
}

void GunBuilder::Save() {
    if (!dirty()) return;
    // Previews are dropped first: the snapshot holds the committed items, as the builders record.
    for (IPartBuild* builder : partBuilders())
        if (auto* items = dynamic_cast<ItemablePartBuilder*>(builder);
            items && items->currentState() == ItemablePartBuilder::State::WaitingForCommit)
            items->RevertItem();
    const Database::SavePartFactoryList noFactories;
    Database::SavedStateBroadcast::NotifyStateChanged({}, &noFactories);
    // Runs after the state broadcast and covers every builder, whereas Revert touches only the
    // dirty ones.
    for (IPartBuild* builder : partBuilders()) builder->Save();
}

void GunBuilder::Revert() {
    for (IPartBuild* builder : partBuilders())
        if (builder->dirty()) builder->Revert();
}
