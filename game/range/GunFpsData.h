// What the range needs to hold and aim a gun: the first-person hand rig, the hand's aimed pose
// and the view's field of view while aiming. A GunFpsDataProvider on the gun answers it; the
// built gun's chosen parts decide it through BuildBaseGunFpsDataProvider, whose first matching
// entry wins (a sight slot showing a scope gives the scope's pose and field of view).
//
// A build state names a part slot (`partBuilder`, an object of the gun, or `partPath`, its path
// below the gun's root) and the id of the item chosen in it (`selectedId`): the path below the
// gun's root of the slot's first active child, or "" when none is active.
//
// Designer fields of BuildBaseGunFpsDataProvider: "_gunHand", "_defaultData", "_conditionAndData"
// (each {"satisfyBuildStates", "nonSatisfyBuildStates", "data"}); GunFpsData is
// {"zoomRelativeTransform", "zoomFieldOfView", "scopeOverlay"} (its hand is always the provider's;
// "scopeOverlay" set, the aimed view is seen through a scope: the range screen draws its round
// sight picture while the gun is at the eye).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/gun/RelativeTransform.h"

class Gun;
class GunHand;

struct GunFpsData {
    engine::Handle<GunHand> hand; // none: the gun cannot be used in the range
    RelativeTransform zoomRelativeTransform;
    float zoomFieldOfView = 45.0f;
    bool scopeOverlay = false;

    static void DeclareFields(engine::FieldSet<GunFpsData>& f);
};

class GunFpsDataProvider : public engine::Component {
public:
    virtual GunFpsData SelectedGunFpsData() const = 0;
};

class BuildBaseGunFpsDataProvider : public GunFpsDataProvider {
public:
    struct BuildState {
        engine::Handle<engine::SceneObject> partBuilder;
        std::string partPath;   // used when partBuilder is not set
        std::string selectedId; // "" matches a slot with nothing chosen
        static void DeclareFields(engine::FieldSet<BuildState>& f);
    };
    struct ConditionAndData {
        std::vector<BuildState> satisfyBuildStates, nonSatisfyBuildStates;
        GunFpsData data;
        static void DeclareFields(engine::FieldSet<ConditionAndData>& f);
    };

    static void DeclareFields(engine::FieldSet<BuildBaseGunFpsDataProvider>& f);

    GunFpsData SelectedGunFpsData() const override;

    // For a provider made in code (the range's own rigs for guns without one).
    void Set(GunHand* hand, GunFpsData defaultData, std::vector<ConditionAndData> conditions);

    // The id chosen in the state's slot, relative to `gunRoot`; "" when nothing is active.
    static std::string SelectedId(const BuildState& state, const engine::SceneObject& gunRoot);

private:
    bool Holds(const BuildState& state) const;

    engine::Handle<GunHand> _gunHand;
    GunFpsData _defaultData;
    std::vector<ConditionAndData> _conditionAndData;
};

// The gun's first-person data: from its designer-set provider, else from a provider among its
// objects; an empty record (no hand) when it has none.
GunFpsData SelectedGunFpsData(const Gun& gun);
