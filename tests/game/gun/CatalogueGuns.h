// The catalogue guns that have their own model and bench scene, as one table the model and
// bench tests run over: what each is called, where it lies, what it fires and the parts the
// checks name (paths below the gun's model child).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "GlbFile.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Bounds.h"
#include "game/gun/SafetySwitch.h"
#include "game/workshop/GunFraming.h"

namespace gun_test {

struct CatalogueGun {
    std::string code;      // the model child, the .glb and the scene's suffix: "P9"
    std::string cartridge; // the cartridge template and .glb the gun fires: "Cartridge9mm"
    int rounds = 0;        // a full magazine
    float travel = 0.0f;   // of the bolt or slide
    bool holdsOpen = false;
    // The selector position a single shot is fired from, or LOCK when the gun has no selector.
    SafetySwitch::SafetyMode singleShot = SafetySwitch::SafetyMode::LOCK;
    std::string frame;  // the mesh the magazine seats in
    std::string guard;  // the trigger guard's mesh
    std::string barrel; // the barrel's mesh
    std::string muzzle; // the mesh the shot leaves from (the barrel, or a brake on it)
    // Parts that turn, each with the markers of its positions (the first is its rest): the
    // part's origin is its pivot, inside its own meshes, and the markers share that pivot.
    std::vector<std::pair<std::string, std::vector<std::string>>> hinges;
    // Parts that slide, each with the markers of its ends (the first is its rest): they stand
    // on one line along the bore.
    std::vector<std::pair<std::string, std::vector<std::string>>> slides;
    int minMeshes = 0;

    std::string Scene() const { return "bench_" + code; }
};

inline const std::vector<CatalogueGun>& CatalogueGuns() {
    static const std::vector<CatalogueGun> guns = {
        {"P9", "Cartridge9mm", 15, 0.045f, true, SafetySwitch::SafetyMode::LOCK, "Frame", "TriggerGuard", "Barrel",
         "Barrel", {{"Hammer", {"Hammer_Down", "Hammer_Cocked"}}}, {}, 12},
        {"AK", "Cartridge762x39", 30, 0.11f, false, SafetySwitch::SafetyMode::SINGLE, "Receiver", "TriggerGuard", "Barrel",
         "Muzzle/Brake/MuzzleBrake",
         {{"Selector", {"Sel_Lock", "Sel_Auto", "Sel_Semi"}},
          {"Stock", {"Stock_Open", "Stock_Folded"}},
          {"MagazineHolder/MagButton", {"MagBtn_Up", "MagBtn_Down"}}},
         {}, 18},
        {"AR", "Cartridge556", 30, 0.10f, true, SafetySwitch::SafetyMode::SINGLE, "LowerReceiver", "TriggerGuard", "Barrel",
         "FlashHider",
         {{"Selector", {"Sel_Lock", "Sel_Semi"}}, {"DustCover", {"DustCover_Closed", "DustCover_Open"}}},
         {{"Stock", {"Stock_Extended", "Stock_Collapsed"}}, {"BoltCarrier/ChargingHandle", {"Charging_Min"}}}, 19},
    };
    return guns;
}

inline std::string CatalogueGunName(const CatalogueGun& g) { return g.code; }
// How a failing test names its gun.
inline void PrintTo(const CatalogueGun& g, std::ostream* os) { *os << g.code; }

// The angle in degrees between two rotations, from the turn between them (exact for small
// angles, where an arc cosine of their dot product is not).
inline float TurnDegrees(const glm::quat& a, const glm::quat& b) {
    const glm::quat d = glm::inverse(a) * b;
    return glm::degrees(2.0f * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::fabs(d.w)));
}

// The world box around every mesh under an object.
inline engine::Bounds MeshBox(const engine::SceneObject& o) { return GunFraming::MeshBounds(o.GetTransform()); }

// A cartridge file holds exactly its case and its bullet, both at the cartridge's origin.
inline void ExpectCartridgeAtItsOrigin(const std::string& file) {
    const std::vector<GlbNode> nodes = GlbNodes(GlbJson(MeshesFolder() + "/" + file + ".glb"), file);
    ASSERT_EQ(nodes.size(), 2u) << file;
    for (const GlbNode& n : nodes) {
        EXPECT_LT(glm::length(n.position), 1e-6f) << n.path;
        EXPECT_LT(TurnDegrees(n.rotation, glm::quat(1, 0, 0, 0)), 0.01f) << n.path;
    }
}

} // namespace gun_test
