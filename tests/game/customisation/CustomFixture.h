// A running world with the shipped managers (coins, the buy question in the shared pop-up,
// the default camouflage and video offer), a private persistent-data folder, a scripted ad
// service and a stand-in build host with its own confirmation pop-up. MakeGun builds a small
// gun in code:
//
//   Gun_7_0                     Gun (id "7"), GunBuilder
//     P7/Muzzle/Bare            shown at start
//     P7/Muzzle/Brake           hidden
//     P7/Muzzle/Suppressor      hidden, sold locked for 300
//     P7/Receiver               MeshRenderer, material "Steel"
//     Builders/Muzzle           GoTypePartBuilder over the three muzzles
//     Builders/Finish           MaterialTypePartBuilder: Steel, Polymer, Camo (its extra: Builders/Camo)
//     Builders/Camo             MaterialBuilder (the default colours and patterns)
//
// Restart() is a quit and relaunch: the world goes, the stores are read from disk again.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/host/HeadlessHost.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "engine/services/Advertising.h"
#include "engine/services/Services.h"
#include "game/Register.h"
#include "game/customisation/BuildModeHost.h"
#include "game/customisation/GunBuilder.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/customisation/PartBuilders.h"
#include "game/gun/Gun.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ShellRandom.h"
#include "game/shell/SharedUIManager.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The workshop's side as the builders see it: a pop-up, a back stack and the strip lists.
class StandInBuildHost : public engine::Component, public BuildModeHost {
public:
    // Filled in by Launch once the component exists.
    engine::Handle<ConfirmationPopUp> popUp;
    std::vector<std::shared_ptr<ICommand>> backStack;
    // Resolvers and fillers are bare pointers that this host does not own, so whoever adds one
    // must remove it before it is destroyed. Commands, by contrast, are kept alive by the back
    // stack.
    std::vector<IResolve*> resolvers;
    std::vector<IBottomFiller*> fillers;
    int clearRequests = 0;

    ConfirmationPopUp* confirmationPopUp() const override { return popUp.Get(); }
    void AddToBackStack(std::shared_ptr<ICommand> command) override { backStack.push_back(std::move(command)); }
    void AddToResolveBeforeExit(IResolve* r) override { resolvers.push_back(r); }
    // Erases every equal entry, so one removal undoes a double registration, and removing an
    // unknown pointer does nothing.
    void RemoveFromResolveBeforeExit(IResolve* r) override { std::erase(resolvers, r); }
    void AddToBottomFillers(IBottomFiller* f) override { fillers.push_back(f); }
    void RemoveFromBottomFillers(IBottomFiller* f) override { std::erase(fillers, f); }
    bool IsBottomOccupied() const override {
        for (IBottomFiller* f : fillers)
            if (f->bottomFillerState() == BottomFillerState::FILLED) return true;
        return false;
    }
    // Clears every filler, whoever asks and whatever its state. The count goes up even when there
    // are no fillers, so a test can tell that a request was made.
    void RequestToClearBottom(IBottomClearable*) override {
        ++clearRequests;
        for (IBottomFiller* f : fillers) f->Clear();
    }
    // The back button: the last command pushed.
    bool Back() {
        if (backStack.empty()) return false;
        // The command is copied and popped before it runs: the copy keeps it alive, and a command
        // that pushes another one does not have the new one popped in its place.
        auto command = backStack.back();
        backStack.pop_back();
        command->Execute();
        return true;
    }

protected:
    // Registers this object as the current build host as soon as it is created, so it has to exist
    // before a gun's builders look for one.
    void OnCreated() override { SetCurrent(this); }
    void OnDestroyed() override { ClearCurrent(this); }
};

// Plain pointers into the fixture's world, which owns the objects. They are dead after Restart, so
// a test has to call MakeGun again.
struct TestGun {
    engine::SceneObject* root = nullptr;
    Gun* gun = nullptr;
    GunBuilder* builder = nullptr;
    GoTypePartBuilder* muzzle = nullptr;
    MaterialTypePartBuilder* finish = nullptr;
    MaterialBuilder* camo = nullptr;
    engine::MeshRenderer* receiver = nullptr;
    engine::SceneObject* Part(const std::string& path) const { return root->Find(path); }
    // The path runs from the gun's root, as in "P7/Muzzle/Brake", and must exist because the
    // result of Part is used unchecked. This reads the object's own switch, not its parents'.
    bool Shown(const std::string& path) const { return Part(path)->ActiveSelf(); }
};

struct CustomFixture : ::testing::Test {
    // Lives as long as the test, across Restart, which is how saved data survives a relaunch. Each
    // test gets its own fixture and so its own folder.
    testing_support::TempFolder dir;
    std::unique_ptr<engine::HeadlessHost> host;
    StandInBuildHost* buildHost = nullptr;

    void SetUp() override {
        // Has to be set before Launch, so that the stores open in this test's folder.
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        game::RegisterGameComponents();
        // A fixed seed makes runs repeatable. Restart does not seed again, so the random sequence
        // carries on.
        ShellRandom::Seed(5);
        Launch();
    }
    void TearDown() override {
        // The world goes first, while the preference store and the services are still there for
        // objects being destroyed.
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    // A failed ASSERT leaves just this function. From SetUp it also stops the test body from
    // running, but a test that called Restart carries on.
    void Launch() {
        engine::Services::Reset();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string());
        ASSERT_TRUE(host->Boot());
        // The Instantiate calls below are given no world, so the host's world must be current by
        // then.
        host->GetWorld().MakeCurrent();
        ASSERT_TRUE(engine::Instantiate(engine::TemplateRef{"Managers"}));
        auto* popUp = engine::InstantiateAs<ConfirmationPopUp>(engine::TemplateRef{"ConfirmationPopUp"});
        ASSERT_TRUE(popUp);
        buildHost = host->GetWorld().CreateObject("BuildHost").AddComponent<StandInBuildHost>();
        buildHost->popUp = popUp;
        // Lets the managers start before the test begins; the daily reward pop-up closed below may
        // appear during these frames.
        host->RunFrames(2);
        // Services were reset above, so the video has to be made ready on each launch. A test that
        // needs it unavailable calls SetVideo(false) after a Restart too.
        SetVideo(true);
        // The daily reward of a first start is not what these tests look at.
        if (ConfirmationPopUp* shared = SharedPopUp(); shared && shared->active()) shared->SetActive(false);
    }
    void Restart() {
        host.reset();
        // Closing the store between the two worlds makes the new launch read from disk, so a value
        // that was never saved is lost here, as in a real quit.
        engine::PreferenceStore::CloseCurrent();
        Launch();
    }
    engine::World& World() { return host->GetWorld(); }
    ConfirmationPopUp* SharedPopUp() {
        SharedUIManager* ui = SharedUIManager::Instance();
        return ui ? ui->ConfirmantionPopUp() : nullptr;
    }
    ConfirmationPopUp* WorkshopPopUp() { return buildHost->popUp.Get(); }
    engine::LocalAdvertising& Ads() { return *engine::Services::LocalAds(); }
    void SetVideo(bool ready) { Ads().SetReady("rewardedVideo", ready); }

    static std::shared_ptr<engine::Material> MaterialNamed(const std::string& name) {
        return engine::Resources<engine::Material>::Find(name);
    }

    engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name, bool active = true) {
        engine::SceneObject& o = World().CreateObject(name, &parent);
        o.SetActive(active);
        return o;
    }

    // Builds the gun described above; `initialise` runs the gun builder's Init.
    TestGun MakeGun(const std::string& gunId = "7", bool initialise = true) {
        TestGun g;
        engine::World& w = World();
        w.BeginConstruction();
        // The id goes into the root's name and the gun details, but the model below is always
        // "P7": MakeGun("8") gives "Gun_8_0" with its parts still under "P7/".
        g.root = &w.CreateObject("Gun_" + gunId + "_0");
        g.gun = g.root->AddComponent<Gun>();
        GunDetails details;
        details._id = gunId;
        details._name = "Test " + gunId;
        g.gun->SetGunDetails(details);
        engine::SceneObject& model = Child(*g.root, "P7");
        engine::SceneObject& muzzle = Child(model, "Muzzle");
        engine::SceneObject* bare = &Child(muzzle, "Bare");
        engine::SceneObject* brake = &Child(muzzle, "Brake", false);
        engine::SceneObject* suppressor = &Child(muzzle, "Suppressor", false);
        engine::SceneObject& receiver = Child(model, "Receiver");
        receiver.AddComponent<engine::MeshFilter>();
        g.receiver = receiver.AddComponent<engine::MeshRenderer>();
        // The starting material must be one the finish slot offers; Steel is its first item.
        g.receiver->SetSharedMaterial(MaterialNamed("Steel"));

        engine::SceneObject& builders = Child(*g.root, "Builders");
        g.muzzle = Child(builders, "Muzzle").AddComponent<GoTypePartBuilder>();
        g.finish = Child(builders, "Finish").AddComponent<MaterialTypePartBuilder>();
        g.camo = Child(builders, "Camo").AddComponent<MaterialBuilder>();
        g.builder = g.root->AddComponent<GunBuilder>();
        // The objects and components are complete here, but the builders' lists are still empty.
        // They are filled below, before Init reads them.
        w.EndConstruction();

        auto goItem = [](engine::SceneObject* part, std::string name, bool preLocked, int price) {
            BuildItemGoType item;
            item._partGO = part;
            item._name = std::move(name);
            item._preLocked = preLocked;
            item.lockDetails.Coins = price;
            return item;
        };
        // Three situations for the tests: Bare is free and open, Brake has a price of 150 without
        // being locked beforehand, and Suppressor is locked at 300.
        g.muzzle->_buildItemGoTypes = {goItem(bare, "Bare", false, 0), goItem(brake, "Brake", false, 150),
                                       goItem(suppressor, "Suppressor", true, 300)};
        auto materialItem = [](const std::string& material, bool preLocked, int price) {
            BuildItemMaterialType item;
            // MaterialNamed is static, which is why this lambda can call it without capturing the
            // fixture.
            item._material = MaterialNamed(material);
            item._preLocked = preLocked;
            item.lockDetails.Coins = price;
            return item;
        };
        g.finish->_meshRenderer = g.receiver;
        g.finish->_buildItemMaterialTypes = {materialItem("Steel", false, 0), materialItem("Polymer", false, 0),
                                             materialItem("Camo", true, 250)};
        // Index 2 is Camo. This has to follow the assignment above, which replaces the whole list,
        // and the index must change if the items are reordered.
        g.finish->_buildItemMaterialTypes[2]._extras = {engine::Handle<engine::Component>(g.camo)};

        // Camo comes after Finish because the slot hands it the renderer and the material. It is
        // left out of _initialBuilders, being reached through the Camo item.
        g.builder->allPartBuilds = {g.muzzle, g.finish, g.camo};
        g.builder->_initialBuilders = {g.muzzle, g.finish};
        g.builder->SetGun(g.gun);
        // Last, once the lists and the gun are set. Passing false lets a test change the lists
        // first and then call Init itself.
        if (initialise) g.builder->Init();
        return g;
    }
};
