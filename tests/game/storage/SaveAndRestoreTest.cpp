// SaveAndRestore on a gun root: restore on Init, full and per-object saves under the root's
// current name, Refresh with and without the store, ignored names, same-named siblings,
// display-only previews, and stored builds that are unreadable or damaged.
#include "StorageFixture.h"

#include "engine/data/Instantiate.h"
#include "engine/persist/NumberText.h"
#include "game/gun/Gun.h"
#include "game/shell/PrefManagerSim.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace {

using Database::SaveAndRestore;
using Database::SavedStateBroadcast;
using Database::SaveGameObject;
using storage_test::Mesh;
using storage_test::NodeAt;
using storage_test::SnapshotText;
using storage_test::SpriteOf;

using SaveAndRestoreTest = storage_test::StorageFixture;

// The component is dereferenced unchecked, so the gun passed in must carry a SaveAndRestore.
SaveAndRestore& Storage(engine::SceneObject& gun) { return *gun.GetComponent<SaveAndRestore>(); }

// Reads the raw text straight from the preference store, without parsing it, so tests can compare
// it byte for byte with a snapshot. A missing key gives "(absent)", which no snapshot text equals.
std::string Stored(const std::string& name) {
    return engine::PreferenceStore::Current().GetString("save_object" + name, "(absent)");
}

// The stored node at `path` of "save_objectGun_0_0" in words: "hidden, material Camo, red tint 1".
std::string StoredNode(const std::string& path) {
    // Parses the store's current content on each call instead of asking the component, so the
    // words describe what was really written and not just what is held in memory. A missing build
    // and a missing path both give "(no node)".
    const auto stored = PrefManagerSim::GetSaveGameObject("Gun_0_0");
    const SaveGameObject* node = stored ? NodeAt(*stored, path) : nullptr;
    if (!node) return "(no node)";
    std::vector<std::string> words;
    if (!node->isEnabled) words.push_back("hidden");
    for (const auto& part : node->saveParts) {
        if (const auto* m = dynamic_cast<const Database::MaterialSavePart*>(part.get())) {
            std::string w = "material " + m->materialName;
            // Only the red tint is put into words; other colours and textures of the part don't
            // show up in the result, so a change in them can't be noticed through this helper.
            for (const auto& [name, color] : m->propertyAndColors)
                if (name == "_CamoRedTint") w += ", red tint " + engine::FormatFloat(color.r);
            words.push_back(w);
        }
        if (const auto* sprite = dynamic_cast<const Database::SpriteSavePart*>(part.get()))
            words.push_back("sprite " + sprite->spriteName);
    }
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// Init with an empty store must take its snapshot from the scene as it stands. The scene text is
// captured before Init, so the comparisons show both that Init left the gun alone and that the
// held snapshot equals it.
TEST_F(SaveAndRestoreTest, WithNothingStoredInitKeepsTheSceneAndWritesNothingUntilASave) {
    engine::SceneObject& gun = MakeGun();
    Variant(gun, 3);
    const std::string scene = SnapshotText(gun);
    SaveAndRestore& storage = Storage(gun);
    EXPECT_FALSE(storage.Initialized());
    storage.Init();
    EXPECT_TRUE(storage.Initialized());
    EXPECT_EQ(SnapshotText(gun), scene);
    EXPECT_EQ(SnapshotText(storage.saveGameObject()), scene);
    std::set<std::string> paths;
    for (const auto& [path, node] : storage.pathVSaveDictionary()) {
        EXPECT_EQ(node->fullPath(), path);
        paths.insert(path);
    }
    // The dictionary is keyed by full path from the root's name down, one entry for each object
    // including the root itself. Comparing sets makes the order of the entries irrelevant.
    EXPECT_EQ(paths, (std::set<std::string>{"Gun_0_0", "Gun_0_0/Body", "Gun_0_0/Body/Receiver", "Gun_0_0/Body/Stock_A",
                                            "Gun_0_0/Body/Stock_B", "Gun_0_0/Body/Emblem", "Gun_0_0/Sounds"}));
    // Let a frame go by before looking, so that a write put off to the next frame would be caught
    // as well.
    NextFrame();
    EXPECT_FALSE(PrefManagerSim::HasSaveObject("Gun_0_0"));

    storage.Save();
    EXPECT_EQ(Stored("Gun_0_0"), scene);
}

// Simulates a restart: the first gun is destroyed and the store closed, so the second gun can get
// the look only from what the store kept, not from state left in memory.
TEST_F(SaveAndRestoreTest, AStoredBuildComesBackOnInitAfterARestart) {
    engine::SceneObject& first = MakeGun();
    Variant(first, 5); // Stock_B shown, Stock_A hidden, another tint and pattern
    const std::string saved = SnapshotText(first);
    Storage(first).Save();
    NextFrame();
    World().DestroyNow(first);
    engine::PreferenceStore::CloseCurrent();

    engine::SceneObject& gun = MakeGun();
    // Guards against an empty success: if a fresh gun already looked like the saved one, the
    // comparison after Init would prove nothing.
    ASSERT_NE(SnapshotText(gun), saved);
    Storage(gun).Init();
    EXPECT_EQ(SnapshotText(gun), saved);
    EXPECT_FALSE(gun.Find("Body/Stock_A")->ActiveSelf());
    EXPECT_TRUE(gun.Find("Body/Stock_B")->ActiveSelf());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The key is built from the root's name at the moment of saving, not from the name it had at Init.
// The gun loads slot 0, is renamed to Gun_0_1 and saved: look 7 lands in slot 1, while slots 0 and
// 2 keep looks 1 and 2.
TEST_F(SaveAndRestoreTest, SavingAfterARenameToASlotWritesThatSlotsKeyOnly) {
    Prefs().SetString("save_objectGun_0_0", VariantText(1, "Gun_0_0"));
    Prefs().SetString("save_objectGun_0_2", VariantText(2, "Gun_0_2"));
    engine::SceneObject& gun = MakeGun();
    Storage(gun).Init();
    Variant(gun, 7);
    gun.SetName("Gun_0_1");
    Storage(gun).Save();
    EXPECT_EQ(Stored("Gun_0_1"), VariantText(7, "Gun_0_1"));
    EXPECT_EQ(Stored("Gun_0_0"), VariantText(1, "Gun_0_0"));
    EXPECT_EQ(Stored("Gun_0_2"), VariantText(2, "Gun_0_2"));
}

// Tells the two sources of a refresh apart by giving each its own look: the held snapshot has 2,
// the scene 9 and the store 4. Refresh(true) must give 2 and Refresh(false) must give 4, after
// which 4 is also the held snapshot.
TEST_F(SaveAndRestoreTest, RefreshTrueReappliesTheHeldSnapshotAndRefreshReadsTheStore) {
    Prefs().SetString("save_objectGun_0_0", VariantText(2));
    engine::SceneObject& gun = MakeGun();
    SaveAndRestore& storage = Storage(gun);
    storage.Init();
    ASSERT_EQ(SnapshotText(gun), VariantText(2));

    Variant(gun, 9);                                        // the player previews other items
    Prefs().SetString("save_objectGun_0_0", VariantText(4)); // and the store changed meanwhile
    storage.Refresh(true);
    EXPECT_EQ(SnapshotText(gun), VariantText(2));
    storage.Refresh(false);
    EXPECT_EQ(SnapshotText(gun), VariantText(4));
    EXPECT_EQ(SnapshotText(storage.saveGameObject()), VariantText(4));

    // With nothing stored, a refresh changes nothing.
    Prefs().DeleteKey("save_objectGun_0_0");
    // The held snapshot is still look 4 here, so ending at 6 shows that a refresh from the store
    // doesn't fall back on the held snapshot when the key is gone. It also shows that the default
    // argument reads the store.
    Variant(gun, 6);
    storage.Refresh();
    EXPECT_EQ(SnapshotText(gun), VariantText(6));
}

// Saving compares ignored names without regard to case, restoring compares them exactly. With
// "SOUNDS" the object "Sounds" is therefore missing from a save, yet a stored build that does
// contain it is still applied to it.
TEST_F(SaveAndRestoreTest, IgnoredNamesAreLeftOutInAnyCaseButSkippedOnRestoreOnlyWhenExact) {
    struct Case {
        std::vector<std::string> ignoreNames;
        bool restoresSounds;
    };
    for (const Case& c : {Case{{"Sounds"}, false}, Case{{"SOUNDS"}, true}}) {
        SCOPED_TRACE(c.ignoreNames[0]);
        engine::SceneObject& gun = MakeGun();
        SaveAndRestore& storage = Storage(gun);
        storage.SetIgnoreNames(c.ignoreNames);
        storage.Save();
        EXPECT_EQ(Stored("Gun_0_0").find("Sounds"), std::string::npos);

        // A stored build that does hold the ignored object (hidden).
        gun.Find("Sounds")->SetActive(false);
        // SnapshotText knows nothing of this component's ignore list, so the text holds "Sounds"
        // as hidden even though a save by the component would leave it out.
        Prefs().SetString("save_objectGun_0_0", SnapshotText(gun));
        gun.Find("Sounds")->SetActive(true);
        storage.Refresh();
        // The object was shown again before the refresh, so it ends hidden only if the stored node
        // reached it: it stays shown for "Sounds" and is hidden for "SOUNDS".
        EXPECT_EQ(gun.Find("Sounds")->ActiveSelf(), !c.restoresSounds);
        World().DestroyNow(gun);
    }
}

// Children are found by path on restore, so two siblings of one name can't be told apart there.
// The snapshot tree still keeps a node for each, in scene order.
TEST_F(SaveAndRestoreTest, SameNamedSiblingsAreBothStoredAndBothApplyToTheFirst) {
    engine::SceneObject& gun = MakeGun();
    engine::SceneObject& first = World().CreateObject("Clip", gun.Find("Body"));
    engine::SceneObject& second = World().CreateObject("Clip", gun.Find("Body"));
    second.SetActive(false);
    SaveAndRestore& storage = Storage(gun);
    storage.Save();
    const auto stored = PrefManagerSim::GetSaveGameObject("Gun_0_0");
    const SaveGameObject& body = *NodeAt(*stored, "Gun_0_0/Body");
    // The fixture's Body has four children (Receiver, Stock_A, Stock_B, Emblem), so the two clips
    // make six and sit at indexes 4 and 5.
    ASSERT_EQ(body.childs.size(), 6u);
    EXPECT_EQ(body.childs[4]->name, "Clip");
    EXPECT_TRUE(body.childs[4]->isEnabled);
    EXPECT_EQ(body.childs[5]->name, "Clip");
    EXPECT_FALSE(body.childs[5]->isEnabled);
    // Both clips share one path, so the dictionary has a single entry for them, and the first node
    // keeps it.
    EXPECT_EQ(storage.pathVSaveDictionary().at("Gun_0_0/Body/Clip"), storage.saveGameObject()->childs[0]->childs[4].get());

    // Show the second clip before the refresh; otherwise it would be hidden already, and nobody
    // could tell whether a stored node had reached it.
    second.SetActive(true);
    storage.Refresh();
    EXPECT_FALSE(first.ActiveSelf()); // shown, then hidden by the second node
    EXPECT_TRUE(second.ActiveSelf()); // no node reaches it
}

// Helpers the game adds under a gun while it runs (a grip marker, a camera route with its
// points) are transient: no snapshot holds them, and a restore never lands on one, even when it
// shares a part's name and comes first.
TEST_F(SaveAndRestoreTest, RunTimeHelpersAreLeftOutOfSnapshotsAndRestores) {
    const std::string plain = VariantText(3);
    engine::SceneObject& gun = MakeGun();
    Variant(gun, 3);
    World().CreateObject("HintPoint", gun.Find("Body/Receiver")).SetTransient(true);
    engine::SceneObject& route = World().CreateObject("InspectRoute", &gun);
    route.SetTransient(true);
    // The point isn't marked itself. It must be left out because its parent is transient: the mark
    // covers the whole subtree.
    World().CreateObject("Point0", &route);
    EXPECT_EQ(SnapshotText(gun), plain);
    SaveAndRestore& storage = Storage(gun);
    storage.Init();
    EXPECT_EQ(SnapshotText(storage.saveGameObject()), plain);
    EXPECT_EQ(storage.pathVSaveDictionary().count("Gun_0_0/InspectRoute"), 0u);
    storage.Save();
    EXPECT_EQ(Stored("Gun_0_0"), plain);

    // The same name on a part of the gun is stored: the mark decides, not the name.
    engine::SceneObject& helper = World().CreateObject("Clip", gun.Find("Body"));
    helper.SetTransient(true);
    engine::SceneObject& clip = World().CreateObject("Clip", gun.Find("Body"));
    clip.SetActive(false);
    storage.Save();
    const auto stored = PrefManagerSim::GetSaveGameObject("Gun_0_0");
    const SaveGameObject& body = *NodeAt(*stored, "Gun_0_0/Body");
    // Four fixture parts plus the real clip make five. In the scene the helper comes before the
    // clip, but it takes no index in the stored list, so the clip is at 4.
    ASSERT_EQ(body.childs.size(), 5u);
    EXPECT_EQ(body.childs[4]->name, "Clip");
    EXPECT_FALSE(body.childs[4]->isEnabled);
    // Show the clip again so that the refresh has something to change; the helper is shown too,
    // and would be the one hidden if the lookup simply took the first "Clip".
    clip.SetActive(true);
    storage.Refresh();
    EXPECT_FALSE(clip.ActiveSelf()) << "the stored node goes to the part, past the helper of its name";
    EXPECT_TRUE(helper.ActiveSelf());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Builds saved before helpers were left out of snapshots hold them: an empty "HintPoint" under
// a part, the camera's "InspectRoute" with its points. They restore without a word, and the
// next write of the slot leaves them out. A node of such a name that records a look, or that
// the gun does have as a part, is a node like any other.
TEST_F(SaveAndRestoreTest, HelpersInBuildsSavedEarlierAreDroppedQuietly) {
    using Json = nlohmann::ordered_json;
    // Builds a node in the stored form with no children and no sprite or material parts, which is
    // the shape an old helper was saved in. Tests below add to it what makes a node more than a
    // helper.
    auto node = [](const char* name, bool enabled = true) {
        return Json{{"name", name},
                    {"isEnabled", enabled},
                    {"childs", Json::array()},
                    {"spriteSaveParts", Json::array()},
                    {"materialSaveParts", Json::array()}};
    };
    // The first index is Body under the root, the second is Receiver, the first child of Body.
    auto receiver = [](Json& j) -> Json& { return j["childs"][0]["childs"][0]; };
    std::vector<std::string> lines; // every level, information included
    engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });

    const std::string plain = VariantText(3);
    Json old = Json::parse(plain);
    receiver(old)["childs"].push_back(node("HintPoint"));
    Json route = node("InspectRoute");
    // The points hang under the route's node, so the whole subtree has to be recognised as a
    // helper, not just single nodes without children.
    for (const char* point : {"Point0", "Point1", "Point2"}) route["childs"].push_back(node(point));
    old["childs"].push_back(route);
    Prefs().SetString("save_objectGun_0_0", old.dump());
    {
        engine::SceneObject& gun = MakeGun();
        // This session's own marker is there already.
        World().CreateObject("HintPoint", gun.Find("Body/Receiver")).SetTransient(true);
        Storage(gun).Init();
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        EXPECT_FALSE(gun.Find("Body/Stock_A")->ActiveSelf()) << "the build itself came back";
        EXPECT_EQ(SnapshotText(gun), plain);
        // The held snapshot must drop the old helper nodes too, not only the scene, because later
        // per-object saves write the held snapshot back to the store.
        EXPECT_EQ(SnapshotText(Storage(gun).saveGameObject()), plain);
        // A per-object save writes the held snapshot: the slot no longer holds the helpers.
        engine::SceneObject* changed[] = {gun.Find("Body/Stock_A")};
        SavedStateBroadcast::NotifyStateChanged(changed, nullptr);
        EXPECT_EQ(Stored("Gun_0_0"), plain);
        World().DestroyNow(gun);
    }

    // A "HintPoint" that records a look is no helper of ours: reported as a part gone missing.
    Json painted = Json::parse(plain);
    Json marker = node("HintPoint");
    // Copying the receiver's material parts is what turns the marker into a node with a look; name
    // and place are the same as those of the old helper that was dropped quietly.
    marker["materialSaveParts"] = receiver(painted)["materialSaveParts"];
    receiver(painted)["childs"].push_back(marker);
    Prefs().SetString("save_objectGun_0_0", painted.dump());
    {
        lines.clear();
        engine::SceneObject& gun = MakeGun();
        Storage(gun).Init();
        // Exactly one line is expected, so a repeated report, or a second message about the same
        // node, fails as well.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find("Gun_0_0/Body/Receiver has no child \"HintPoint\""), std::string::npos) << lines[0];
        World().DestroyNow(gun);
    }

    // A gun whose part is named "HintPoint" gets that part's stored state.
    Json hidden = Json::parse(plain);
    receiver(hidden)["childs"].push_back(node("HintPoint", false));
    Prefs().SetString("save_objectGun_0_0", hidden.dump());
    {
        lines.clear();
        engine::SceneObject& gun = MakeGun();
        // This object has the helper's name but isn't marked transient, so it counts as a part:
        // the stored hidden flag is applied to it and it appears in the held snapshot.
        engine::SceneObject& part = World().CreateObject("HintPoint", gun.Find("Body/Receiver"));
        Storage(gun).Init();
        EXPECT_FALSE(part.ActiveSelf());
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        const SaveGameObject* held = NodeAt(*Storage(gun).saveGameObject(), "Gun_0_0/Body/Receiver/HintPoint");
        ASSERT_NE(held, nullptr);
        EXPECT_FALSE(held->isEnabled);
    }
    engine::Log::SetSink({});
}

// Covers the three forms of the factory argument. A list refreshes only the kinds of part it can
// make, a null pointer uses every factory, and an empty list updates nothing but the enabled flag.
// Parts not covered keep their stored values.
TEST_F(SaveAndRestoreTest, ABroadcastOfChangedObjectsUpdatesTheirNodesWithTheGivenFactories) {
    engine::SceneObject& gun = MakeGun();
    engine::SceneObject& stranger = World().CreateObject("Stranger");
    Storage(gun).Init();
    engine::SceneObject* receiver = gun.Find("Body/Receiver");
    engine::SceneObject* stock = gun.Find("Body/Stock_A");
    engine::SceneObject* emblem = gun.Find("Body/Emblem");
    Mesh(gun, "Body/Receiver").Material()->SetColor("_CamoRedTint", {1, 0, 0, 1});
    stock->SetActive(false);
    SpriteOf(gun, "Body/Emblem").SetSprite(storage_test::AtlasSprite("GalleryRing"));
    const Database::SavePartFactoryList camoOnly = {std::make_shared<Database::CamoSavePartFactory>()};
    // The stranger lies outside the gun's tree; it must be passed over without a node being made
    // for it and without disturbing the others in the list.
    engine::SceneObject* changed[] = {receiver, stock, emblem, &stranger};
    SavedStateBroadcast::NotifyStateChanged(changed, &camoOnly);
    EXPECT_EQ(StoredNode("Gun_0_0/Body/Receiver"), "material Camo, red tint 1");
    EXPECT_EQ(StoredNode("Gun_0_0/Body/Stock_A"), "hidden, material Wood");
    EXPECT_EQ(StoredNode("Gun_0_0/Body/Emblem"), "sprite GalleryNut"); // no sprite factory given
    EXPECT_EQ(StoredNode("Stranger"), "(no node)");

    engine::SceneObject* justEmblem[] = {emblem};
    SavedStateBroadcast::NotifyStateChanged(justEmblem, nullptr); // no list: every factory in use
    EXPECT_EQ(StoredNode("Gun_0_0/Body/Emblem"), "sprite GalleryRing");

    // The tint and the flag change together, so the next check can separate them: with the empty
    // list the node becomes hidden while the red tint stays at the earlier 1.
    Mesh(gun, "Body/Receiver").Material()->SetColor("_CamoRedTint", {0, 0, 0, 1});
    receiver->SetActive(false);
    engine::SceneObject* justReceiver[] = {receiver};
    const Database::SavePartFactoryList none;
    SavedStateBroadcast::NotifyStateChanged(justReceiver, &none); // the flag only
    EXPECT_EQ(StoredNode("Gun_0_0/Body/Receiver"), "hidden, material Camo, red tint 1");

    // An object that lost its renderer loses that part.
    receiver->RemoveComponent(Mesh(gun, "Body/Receiver"));
    NextFrame();
    // The camo factory is in the list but finds no renderer, so the old material part is removed.
    // Compare the emblem above, whose part stayed because no factory for it was given.
    SavedStateBroadcast::NotifyStateChanged(justReceiver, &camoOnly);
    EXPECT_EQ(StoredNode("Gun_0_0/Body/Receiver"), "hidden");
}

// A broadcast with no objects asks for a save of the whole gun. Several guns are alive here at
// once, and only the workshop gun may answer; a preview of the same slot or a disabled gun would
// otherwise write its own look.
TEST_F(SaveAndRestoreTest, OnlyEnabledNonPreviewGunsAnswerTheWholeGunBroadcast) {
    Prefs().SetString("save_objectGun_0_1", VariantText(1, "Gun_0_1"));
    // The workshop gun subscribes first; the slot's preview after it, as the build list makes them.
    engine::SceneObject& workshop = MakeGun("Gun_0_0");
    Storage(workshop).Init();
    engine::SceneObject& preview = MakeGun("Gun_0_1");
    // Set before Init, so the preview is display-only from the start; it still restores its slot's
    // build, as the next assertion requires.
    Storage(preview).SetDisplayOnly(true);
    Storage(preview).Init();
    ASSERT_EQ(SnapshotText(preview), VariantText(1, "Gun_0_1"));
    engine::SceneObject& disabled = MakeGun("Gun_0_2");
    Storage(disabled).SetEnabled(false);

    // The player saves a new look into slot 1; the builder broadcasts the whole-gun save.
    Variant(workshop, 6);
    // From here the workshop gun and the preview share the name Gun_0_1, and so the same key. If
    // the preview answered the broadcast too, it could overwrite look 6 with its own look 1.
    workshop.SetName("Gun_0_1");
    const Database::SavePartFactoryList none;
    // The empty factory list doesn't narrow a whole-gun save: the full look 6 is expected in the
    // store, not just the enabled flags.
    SavedStateBroadcast::NotifyStateChanged({}, &none);
    EXPECT_EQ(Stored("Gun_0_1"), VariantText(6, "Gun_0_1"));
    EXPECT_EQ(SnapshotText(preview), VariantText(1, "Gun_0_1")); // the preview was not touched
    EXPECT_EQ(Stored("Gun_0_2"), "(absent)");

    // A preview never writes, however it is asked (the workshop gun gone, no one else answers).
    World().DestroyNow(workshop);
    // Give the preview a look that differs from the stored one, so that a write by either route
    // below would show up in the store.
    Variant(preview, 3);
    Storage(preview).Save();
    engine::SceneObject* objects[] = {preview.Find("Body/Stock_A")};
    SavedStateBroadcast::NotifyStateChanged(objects, nullptr);
    EXPECT_EQ(Stored("Gun_0_1"), VariantText(6, "Gun_0_1"));
    // Refreshed, it shows the build just saved.
    Storage(preview).Refresh();
    EXPECT_EQ(SnapshotText(preview), VariantText(6, "Gun_0_1"));
}

// A build that can't be read must act like an empty slot: the scene stays, Init still completes,
// and the bad value remains in the store untouched. Each case breaks the value at a different
// stage, from JSON syntax through the root's kind to the type of the preference.
TEST_F(SaveAndRestoreTest, UnreadableStoredBuildsCountAsNothingStoredAndStayAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(engine::PreferenceStore&)> store;
        const char* reported;
    };
    const std::string build = VariantText(5);
    const Case cases[] = {
        {"truncated", [&](auto& p) { p.SetString("save_objectGun_0_0", build.substr(0, 40)); }, "not valid JSON"},
        {"garbage", [](auto& p) { p.SetString("save_objectGun_0_0", "\x7f" "ELF garbage"); }, "not valid JSON"},
        {"not an object", [](auto& p) { p.SetString("save_objectGun_0_0", "[\"Gun_0_0\"]"); }, "expected a JSON object"},
        {"another type of value", [](auto& p) { p.SetInt("save_objectGun_0_0", 7); }, "holds int, not snapshot text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        c.store(Prefs());
        // Taken after the bad value is stored and covering the whole store, so the comparison at
        // the end also notices a deleted key or a write under another one.
        const std::string before = Prefs().Serialize();
        engine::SceneObject& gun = MakeGun();
        // Look 2 differs from the stored look 5, so a partial restore from the truncated text
        // would change the snapshot.
        Variant(gun, 2);
        SaveAndRestore& storage = Storage(gun);
        storage.Init();
        EXPECT_TRUE(storage.Initialized());
        EXPECT_EQ(SnapshotText(gun), VariantText(2));
        EXPECT_EQ(SnapshotText(storage.saveGameObject()), VariantText(2)); // holds the scene
        EXPECT_TRUE(Warned({"save_objectGun_0_0", c.reported})) << ::testing::PrintToString(warnings);
        storage.Refresh();
        EXPECT_EQ(SnapshotText(gun), VariantText(2));
        NextFrame();
        EXPECT_EQ(Prefs().Serialize(), before); // nothing written, nothing lost
        World().DestroyNow(gun);
    }
}

// Damage is contained at the smallest unit: a bad material name loses that part, a bad texture
// only that texture, an unmatched node only its subtree. Everything else in the build is still
// restored, and each loss is reported with its path.
TEST_F(SaveAndRestoreTest, ADamagedBuildRestoresWhatItCanAndSaysWhatItDropped) {
    using Json = nlohmann::ordered_json;
    // Paths into the stored form of the fixture gun.
    auto body = [](Json& j) -> Json& { return j["childs"][0]; };
    auto child = [&](Json& j, int i) -> Json& { return body(j)["childs"][i]; }; // 0 Receiver, 1 Stock_A, 2 Stock_B, 3 Emblem
    struct Case {
        const char* what;
        std::function<void(Json&)> damage;
        // Each inner list holds fragments that must all occur in one and the same warning; every
        // inner list needs such a warning. Additional warnings don't fail the test.
        std::vector<std::vector<std::string_view>> reported;
        std::function<void(engine::SceneObject& gun)> check;
    };
    const Case cases[] = {
        {"an unknown material",
         [&](Json& j) { child(j, 0)["materialSaveParts"][0]["materialName"] = "Chrome"; },
         {{"Gun_0_0/Body/Receiver", "\"Chrome\" is not a shipped material"}},
         [](engine::SceneObject& gun) {
             // The material part as a whole is dropped and the renderer keeps the material the gun
             // was made with, while the stock and the emblem take their stored state.
             EXPECT_EQ(Mesh(gun, "Body/Receiver").SharedMaterial()->Name(), "Camo");
             EXPECT_TRUE(gun.Find("Body/Stock_B")->ActiveSelf());
             EXPECT_EQ(SpriteOf(gun, "Body/Emblem").Sprite()->Name(), "GalleryRing");
         }},
        {"names that are paths",
         [&](Json& j) {
             child(j, 1)["materialSaveParts"][0]["materialName"] = "../materials/Steel";
             child(j, 0)["materialSaveParts"][0]["propertyAndTextures"][0]["textureName"] = "/etc/passwd";
             child(j, 3)["spriteSaveParts"][0]["texAtlasName"] = "../textures/UiGallery";
         },
         {{"Gun_0_0/Body/Stock_A", "\"../materials/Steel\" is not a shipped material"},
          {"Gun_0_0/Body/Receiver", "\"/etc/passwd\" is not a shipped texture"},
          {"Gun_0_0/Body/Emblem", "not a shipped sprite"}},
         [](engine::SceneObject& gun) {
             // Only the texture of this part was refused. The material and its colours still
             // apply, so the tint is look 3's 3/255.
             EXPECT_EQ(Mesh(gun, "Body/Receiver").SharedMaterial()->GetColor("_CamoRedTint").r, 3 / 255.0f);
             EXPECT_EQ(Mesh(gun, "Body/Stock_A").SharedMaterial()->Name(), "Wood");
             // The refused texture leaves the fixture's own pattern in place. With an undamaged
             // part the pattern would have been cleared, as the next case checks.
             EXPECT_EQ(Mesh(gun, "Body/Receiver").SharedMaterial()->GetTexture("_CamoPatternMap")->Name(), "Woodland");
             EXPECT_EQ(SpriteOf(gun, "Body/Emblem").Sprite()->Name(), "GalleryNut");
         }},
        {"a tree that no longer matches the gun",
         [&](Json& j) {
             // A copy of Stock_A under a new name, with another Stock_A node put inside it, gives
             // a lost subtree of two nodes, hence "(2 objects)". The renamed emblem has no
             // children and counts as "(1 object)".
             Json silencer = child(j, 1);
             silencer["name"] = "Silencer";
             silencer["childs"].push_back(child(j, 1));
             body(j)["childs"].push_back(silencer);
             child(j, 3)["name"] = "Badge";
         },
         {{"Gun_0_0/Body has no child \"Silencer\"", "(2 objects)"}, {"Gun_0_0/Body has no child \"Badge\"", "(1 object)"}},
         [](engine::SceneObject& gun) {
             // The stored "GalleryRing" belongs to the node now called "Badge", so nothing reaches
             // the emblem and it keeps its initial sprite.
             EXPECT_EQ(SpriteOf(gun, "Body/Emblem").Sprite()->Name(), "GalleryNut");
             EXPECT_EQ(Mesh(gun, "Body/Receiver").SharedMaterial()->GetTexture("_CamoPatternMap"), nullptr);
         }},
        {"a flag of the wrong type",
         [&](Json& j) { child(j, 2)["isEnabled"] = "yes"; },
         {{"save_objectGun_0_0: Gun_0_0/Body/Stock_B: isEnabled: expected a boolean, got a string; read as false"}},
         [](engine::SceneObject& gun) { EXPECT_FALSE(gun.Find("Body/Stock_B")->ActiveSelf()); }},
        {"a hidden root",
         [](Json& j) { j["isEnabled"] = false; },
         {{"save_objectGun_0_0: Gun_0_0: the stored build hides the gun itself; it stays shown"}},
         [](engine::SceneObject& gun) {
             EXPECT_TRUE(gun.ActiveSelf());
             EXPECT_TRUE(gun.Find("Body/Stock_B")->ActiveSelf());
         }},
    };
    // The stored build is look 3: Stock_A hidden (every case must still bring that back), Stock_B
    // shown, red tint 3/255, no pattern, the emblem "GalleryRing".
    const std::string base = VariantText(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        // Parse the base anew for every case, so the damage done by one doesn't carry over to the
        // next.
        Json j = Json::parse(base);
        c.damage(j);
        Prefs().SetString("save_objectGun_0_0", j.dump());
        engine::SceneObject& gun = MakeGun();
        Storage(gun).Init();
        EXPECT_TRUE(Storage(gun).Initialized());
        EXPECT_FALSE(gun.Find("Body/Stock_A")->ActiveSelf());
        c.check(gun);
        for (const auto& fragments : c.reported) {
            bool found = false;
            for (const auto& line : warnings) {
                bool all = true;
                // Each fragment is searched for separately, so their order within the line doesn't
                // matter.
                for (auto f : fragments) all = all && line.find(f) != std::string::npos;
                found = found || all;
            }
            EXPECT_TRUE(found) << ::testing::PrintToString(fragments) << "\n got: " << ::testing::PrintToString(warnings);
        }
        World().DestroyNow(gun);
    }
}

// Runs the same round trip on the shipped carbine template instead of the fixture gun, across a
// closed store, to show that its real tree can be stored and found again.
TEST_F(SaveAndRestoreTest, TheCarbinesTreeIsStoredAndRestored) {
    auto makeCarbine = [&]() -> engine::SceneObject& {
        engine::SceneObject* carbine = engine::Instantiate(engine::TemplateRef{"Carbine"});
        EXPECT_NE(carbine, nullptr);
        // The name has to be set before Init, since it forms both the store key and the first step
        // of every path.
        carbine->SetName("Gun_0_0");
        carbine->AddComponent<SaveAndRestore>();
        return *carbine;
    };
    engine::SceneObject& carbine = makeCarbine();
    Storage(carbine).Init();
    int objects = 0;
    std::function<void(const engine::SceneObject&)> count = [&](const engine::SceneObject& o) {
        ++objects;
        for (const auto* c : o.Children()) count(*c);
    };
    count(carbine);
    // Equal counts mean that each object has a path of its own: two siblings of one name would
    // share an entry and make the dictionary smaller than the tree.
    EXPECT_EQ(static_cast<int>(Storage(carbine).pathVSaveDictionary().size()), objects);
    const SaveGameObject* receiver = Storage(carbine).pathVSaveDictionary().at("Gun_0_0/Carbine/Receiver");
    ASSERT_EQ(receiver->saveParts.size(), 1u);
    // A cast to a reference throws when the part is of another type, so a wrong kind of part fails
    // the test here.
    const auto& steel = dynamic_cast<const Database::MaterialSavePart&>(*receiver->saveParts[0]);
    EXPECT_EQ(steel.materialName, "Carbine_Steel");
    // For this plain material the name alone is recorded; tints and textures are stored for the
    // camo material below.
    EXPECT_TRUE(steel.propertyAndColors.empty() && steel.propertyAndTextures.empty());

    // A camouflaged stock and no front sight.
    engine::MeshRenderer& stock = Mesh(carbine, "Carbine/Stock");
    stock.SetMaterial(storage_test::ShippedMaterial("Camo"));
    // These components are exact in binary, so the equality check after the round trip through
    // text isn't blurred by rounding.
    stock.Material()->SetColor("_CamoGreenTint", {0.5f, 0.25f, 0.125f, 1});
    stock.Material()->SetTexture("_CamoPatternMap", engine::RenderResources::GetTexture("Tiger"));
    carbine.Find("Carbine/FrontSight")->SetActive(false);
    Storage(carbine).Save();
    const std::string saved = SnapshotText(carbine);
    NextFrame();
    World().DestroyNow(carbine);
    engine::PreferenceStore::CloseCurrent();

    engine::SceneObject& again = makeCarbine();
    Storage(again).Init();
    EXPECT_FALSE(again.Find("Carbine/FrontSight")->ActiveSelf());
    const auto material = Mesh(again, "Carbine/Stock").SharedMaterial();
    // The restored tint and pattern sit on the renderer's own instance, hence the suffix. The
    // stored name is without it, as a restore looks the material up among the shipped ones.
    EXPECT_EQ(material->Name(), "Camo (Instance)");
    EXPECT_EQ(material->GetColor("_CamoGreenTint"), engine::Color(0.5f, 0.25f, 0.125f, 1));
    EXPECT_EQ(material->GetTexture("_CamoPatternMap")->Name(), "Tiger");
    EXPECT_EQ(SnapshotText(again), saved);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The carbine template wired as designers do it: SaveAndRestore on the root, first of the
// gun's earlier initialisables and in its save and refresh lists.
TEST_F(SaveAndRestoreTest, InTheGunsTemplateItRestoresWithinTheGunsInitialisation) {
    namespace fs = std::filesystem;
    using Json = nlohmann::ordered_json;
    // Work on a copy in the temporary directory, because the template is rewritten below and the
    // source data must stay as it is.
    const fs::path data = dir.Path() / "data";
    fs::copy(testing_support::SourceDir() / "data", data, fs::copy_options::recursive);
    {
        std::ifstream in(data / "templates" / "Carbine.json");
        Json j = Json::parse(in);
        Json& root = j["object"];
        root["components"].push_back({{"type", "SaveAndRestore"}, {"fields", {{"ignoreNames", {"Sounds"}}}}});
        // Taken after the push_back, which may move the array's elements and would leave an
        // earlier reference dangling. Index 0 is still the gun component, since the new one was
        // added at the end.
        Json& gunFields = root["components"][0]["fields"];
        // Each list is replaced, not extended, so SaveAndRestore is its only entry for this test.
        for (const char* list : {"_earlierInitializables", "_savables", "_refreshables"})
            gunFields[list] = Json::array({"CarbineGun:SaveAndRestore"});
        // The same file is written next, so the reader is closed first; its content is already
        // held in `j`.
        in.close();
        std::ofstream(data / "templates" / "Carbine.json") << j.dump(2);
    }
    host = std::make_unique<engine::HeadlessHost>(data.string());
    ASSERT_TRUE(host->Boot());
    engine::RenderResources::Install(data);
    engine::LoadReport report;
    // Checks the edited template before any gun is made, so a mistake in the added component or
    // its references is reported as such and not as a failed restore later on.
    host->Library().CheckAll(report);
    for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();

    auto startGun = [&]() -> Gun& {
        engine::SceneObject* root = engine::Instantiate(engine::TemplateRef{"Carbine"});
        root->SetName("Gun_0_0");
        Gun& gun = *root->GetComponent<Gun>();
        gun.Init();
        // Init doesn't promise to be done on return, so the host runs until the gun reports it.
        // The restore is part of this, which is why callers can check the scene straight away.
        EXPECT_TRUE(host->RunUntil([&] { return gun.Initialized(); }, 10));
        return gun;
    };
    Gun& first = startGun();
    first.Owner().Find("Carbine/FrontSight")->SetActive(false);
    // Saves through the gun, not through the component, so this passes only if the gun's save list
    // reaches SaveAndRestore.
    first.Save();
    EXPECT_EQ(Stored("Gun_0_0").find("Sounds"), std::string::npos);
    World().DestroyNow(first.Owner());

    Gun& gun = startGun();
    EXPECT_FALSE(gun.Owner().Find("Carbine/FrontSight")->ActiveSelf());
    // Undo the restored state by hand, so that the front sight can be hidden again only by the
    // gun's refresh list calling SaveAndRestore.
    gun.Owner().Find("Carbine/FrontSight")->SetActive(true);
    gun.Refresh();
    EXPECT_FALSE(gun.Owner().Find("Carbine/FrontSight")->ActiveSelf());
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}

} // namespace
