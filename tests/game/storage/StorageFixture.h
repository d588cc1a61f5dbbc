// A headless world over the shipped data with a private persistent-data folder, both
// save-part factories in use, the log's warnings recorded, and a small gun built in code:
//
//   Gun_0_0                 SaveAndRestore (not yet initialised)
//   ├── Body
//   │   ├── Receiver        mesh renderer, "Camo": four tints, pattern "Woodland"
//   │   ├── Stock_A         mesh renderer, "Wood"      active
//   │   ├── Stock_B         mesh renderer, "Polymer"   inactive
//   │   └── Emblem          sprite renderer, "GalleryNut" of the atlas "UiGallery"
//   └── Sounds              no renderer
//
// Variant(gun, n) gives the gun the n-th look of a sequence: every look has its own tint
// (for n below 65536), and pattern, stock and emblem change along the way.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Register.h"
#include "game/storage/ExtensionsUtils.h"
#include "game/storage/SaveAndRestore.h"
#include "game/storage/SaveGameObjectJson.h"
#include "game/storage/SavePartFactory.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace storage_test {

inline std::shared_ptr<engine::Material> ShippedMaterial(const std::string& name) {
    return engine::RenderResources::GetMaterial(name);
}
inline std::shared_ptr<engine::Sprite> AtlasSprite(const std::string& name) {
    return engine::RenderResources::GetSprite(name, "UiGallery", nullptr);
}
inline engine::MeshRenderer& Mesh(engine::SceneObject& gun, const char* path) {
    return *gun.Find(path)->GetComponent<engine::MeshRenderer>();
}
inline engine::SpriteRenderer& SpriteOf(engine::SceneObject& gun, const char* path) {
    return *gun.Find(path)->GetComponent<engine::SpriteRenderer>();
}

// The stored text of a snapshot of `object` as it is now (no parts are ignored).
inline std::string SnapshotText(engine::SceneObject& object) {
    auto snapshot = Database::ExtensionsUtils::ToSave(object, nullptr, {});
    return snapshot ? Database::SaveGameObjectJson(*snapshot).ToJson() : std::string();
}
inline std::string SnapshotText(const Database::SaveGameObject* snapshot) {
    return snapshot ? Database::SaveGameObjectJson(*snapshot).ToJson() : std::string();
}
// The node at `path` (full path from the snapshot's root), or nullptr.
inline const Database::SaveGameObject* NodeAt(const Database::SaveGameObject& node, const std::string& path) {
    if (node.fullPath() == path) return &node;
    for (const auto& child : node.childs)
        if (const auto* found = NodeAt(*child, path)) return found;
    return nullptr;
}

class StorageFixture : public ::testing::Test {
protected:
    testing_support::TempFolder dir;
    std::unique_ptr<engine::HeadlessHost> host;
    std::vector<std::string> warnings;

    void SetUp() override {
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::PreferenceStore::CloseCurrent();
        game::RegisterGameComponents();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string());
        ASSERT_TRUE(host->Boot());
        engine::RenderResources::Install(testing_support::SourceDir() / "data");
        Database::SavePartFactories::SetSavePartFactories(
            {std::make_shared<Database::CamoSavePartFactory>(), std::make_shared<Database::SpriteSavePartFactory>()});
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::SetSink({});
        Database::SavePartFactories::SetSavePartFactories({});
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        unsetenv("BOLTWORKS_DATA_DIR");
    }

    engine::World& World() { return host->GetWorld(); }
    engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Current(); }
    // Ends the frame: pending preferences reach the disk.
    void NextFrame() { host->RunFrames(1); }

    // True when one recorded warning contains every fragment.
    bool Warned(std::initializer_list<std::string_view> fragments) const {
        for (const auto& line : warnings) {
            bool all = true;
            for (auto f : fragments) all = all && line.find(f) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    engine::SceneObject& MakeGun(const std::string& name = "Gun_0_0") {
        engine::SceneObject& gun = World().CreateObject(name);
        engine::SceneObject& body = World().CreateObject("Body", &gun);
        auto addMesh = [&](const char* objectName, const char* material) -> engine::SceneObject& {
            engine::SceneObject& o = World().CreateObject(objectName, &body);
            o.AddComponent<engine::MeshRenderer>()->SetMaterial(ShippedMaterial(material));
            return o;
        };
        addMesh("Receiver", "Camo");
        addMesh("Stock_A", "Wood");
        addMesh("Stock_B", "Polymer").SetActive(false);
        World().CreateObject("Emblem", &body).AddComponent<engine::SpriteRenderer>()->SetSprite(AtlasSprite("GalleryNut"));
        World().CreateObject("Sounds", &gun);
        gun.AddComponent<Database::SaveAndRestore>();
        return gun;
    }

    // The stored text of the n-th look of a fixture gun named `name`.
    std::string VariantText(std::uint32_t n, const std::string& name = "Gun_0_0") {
        engine::SceneObject& gun = MakeGun(name);
        Variant(gun, n);
        std::string text = SnapshotText(gun);
        World().DestroyNow(gun);
        return text;
    }

    static void Variant(engine::SceneObject& gun, std::uint32_t n) {
        static const char* const patterns[] = {"Woodland", "Desert", "Digital", ""};
        auto material = Mesh(gun, "Body/Receiver").Material();
        material->SetColor("_CamoRedTint", engine::Color((n % 256) / 255.0f, (n / 256 % 256) / 255.0f, 0.5f, 1.0f));
        const char* pattern = patterns[n % 4];
        material->SetTexture("_CamoPatternMap", *pattern ? engine::RenderResources::GetTexture(pattern) : nullptr);
        gun.Find("Body/Stock_A")->SetActive(n % 2 == 0);
        gun.Find("Body/Stock_B")->SetActive(n % 2 == 1);
        SpriteOf(gun, "Body/Emblem").SetSprite(AtlasSprite(n / 2 % 2 ? "GalleryRing" : "GalleryNut"));
    }
};

} // namespace storage_test
