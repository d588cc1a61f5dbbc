// The customisation of the catalogue guns as their templates set it up: every slot offers the
// items, names and prices the designers list for it, every camouflage builder the shared
// colours and patterns, and the customisation check finds nothing in the shipped guns. A
// failure names the template file and the builder's field.
#include "CustomFixture.h"

#include "engine/render/Texture.h"
#include "game/customisation/BuildDataCheck.h"
#include "game/shell/PrefManagerSim.h"

#include <map>

namespace {

// Compares the shipped gun templates with a table of the slots, items, prices and renderers
// expected of them, then plays the customisation rules through on the real data. Guns holds the
// table, and Load turns one row into an initialised gun whose builders are looked up by path. The
// first test reads everything without changing it; the later ones preview, buy, commit and save
// items. Failure messages carry the template file and the field, so a wrong entry can be found in
// the data directly.
struct ItemCase {
    ItemCase(std::string i, std::string n, int p = 0) : id(std::move(i)), name(std::move(n)), price(p) {}
    std::string id;
    std::string name;
    int price; // 0: sold unlocked
};

// The defaults fit an ordinary slot, one that has its own button and belongs to no other item. The
// sniper's mount is the one row that sets the last two arguments.
struct SlotCase {
    SlotCase(std::string b, std::vector<ItemCase> i, bool first = true, std::string of = "")
        : builder(std::move(b)), items(std::move(i)), initial(first), extraOf(std::move(of)) {}
    std::string builder; // below the root
    std::vector<ItemCase> items;
    bool initial;        // its button shows on entering the build mode
    std::string extraOf; // the item of the sight slot whose extra it is, or ""
};

// The code names the template and begins the part paths, while the id is what the gun's details
// carry. They are not interchangeable: "AR" goes with "2".
struct GunCase {
    std::string code; // the template is "Gun_" + code
    std::string id;   // the catalogue id
    std::vector<SlotCase> slots;
    std::string finishRenderer; // the finish slot's renderer, below the root
};

// Built on the first call and kept for the whole run, so tests may hold references to its rows.
// The order matters to TheScopeMountRidesWithTheScope, which takes the sniper as index 3.
const std::vector<GunCase>& Guns() {
    static const std::vector<GunCase> guns = {
        {"P9", "0",
         {{"Builders/Sight", {{"P9/Sight/Iron", "Iron Sights"}, {"P9/Sight/RedDot", "Red Dot", 300}}},
          {"Builders/Finish", {{"P9_Polymer", "Black"}, {"Tan", "Tan"}, {"Camo", "Camo", 350}}}},
         "P9/Grips"},
        {"AK", "1",
         {{"Builders/Muzzle",
           {{"AK/Muzzle/Brake", "Brake"}, {"AK/Muzzle/Bare", "Bare"}, {"AK/Muzzle/Suppressor", "Suppressor", 400}}},
          {"Builders/Finish", {{"AK_Polymer", "Polymer"}, {"AK_Wood", "Wood"}, {"Camo", "Camo", 350}}}},
         "AK/Grip"},
        {"AR", "2",
         {{"Builders/Handguard", {{"AR/Handguard/Short", "Short"}, {"AR/Handguard/Long", "Long", 250}}},
          {"Builders/Finish", {{"AR_Polymer", "Black"}, {"Tan", "Tan"}, {"Camo", "Camo", 350}}}},
         "AR/Grip"},
        {"SR", "3",
         {{"Builders/Sight", {{"SR/Sight/Scope", "Scope"}, {"SR/Sight/Iron", "Iron Sights"}}},
          {"Builders/Mount", {{"SR/Sight/Scope/Mount/Low", "Low"}, {"SR/Sight/Scope/Mount/High", "High"}}, false,
           "SR/Sight/Scope"},
          {"Builders/Finish", {{"SR_Stock", "Laminate"}, {"SR_Polymer", "Polymer", 200}, {"Camo", "Camo", 350}}}},
         "SR/Stock"},
        {"SG", "4",
         {{"Builders/Stock", {{"SG/Stock/Full", "Full"}, {"SG/Stock/Pistol grip", "Pistol grip", 200}}},
          {"Builders/Finish", {{"SG_Wood", "Walnut"}, {"SG_Polymer", "Polymer"}, {"Camo", "Camo", 350}}}},
         "SG/BoltCarrier/Pump/ForeEnd"},
    };
    return guns;
}

// Compared as whole lists, so the order of the tints and patterns counts as well as their names.
const std::vector<std::string> kTints = {"_CamoBlackTint", "_CamoRedTint", "_CamoGreenTint", "_CamoBlueTint"};
const std::vector<std::string> kPatterns = {"Woodland", "Plain", "Desert", "Digital", "Tiger", "Snow"};
// Runs parallel to kPatterns, with 0 for a pattern that is unlocked: index 3, Digital, costs 200.
// A new pattern needs an entry in both lists.
const std::vector<int> kPatternPrices = {0, 0, 0, 200, 300, 400};

// The pointers refer to objects in the scene and do not own them. After Restart the gun has to be
// loaded again and its builders looked up afresh.
struct LoadedGun {
    engine::SceneObject* root = nullptr;
    GunBuilder* builder = nullptr;
    std::string file;
};

struct GunContent : CustomFixture {
    // Gives back what it has when a step fails, so a caller must check root, and builder where it
    // needs one, before use.
    LoadedGun Load(const GunCase& entry) {
        LoadedGun g;
        // Set before the template is loaded, so that a message can name the file even when no gun
        // comes of it.
        g.file = "templates/Gun_" + entry.code + ".json";
        g.root = engine::Instantiate(engine::TemplateRef{"Gun_" + entry.code});
        if (!g.root) return g;
        Gun* gun = g.root->GetComponent<Gun>();
        GunDetails details;
        details._id = entry.id;
        details._name = entry.code;
        // The details come before Init because the locks of colours and patterns are kept under
        // the gun's id.
        gun->SetGunDetails(details);
        g.builder = g.root->GetComponent<GunBuilder>();
        if (g.builder) {
            // Init throws when no gun has been assigned.
            g.builder->SetGun(gun);
            g.builder->Init();
        }
        return g;
    }
    // Answers null both when the path does not exist and when the object there has no such
    // component. T may be a base class: ItemablePartBuilder finds part slots and material slots
    // alike.
    template <typename T>
    T* Builder(const LoadedGun& g, const std::string& path) {
        engine::SceneObject* o = g.root->Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

TEST_F(GunContent, EveryGunOffersItsListedItemsAndTheSharedCamouflage) {
    for (const GunCase& entry : Guns()) {
        const LoadedGun g = Load(entry);
        ASSERT_TRUE(g.root) << g.file;
        ASSERT_TRUE(g.builder) << g.file << ": Gun_" << entry.code << ": no GunBuilder";
        // The customisation check collects its findings in the report instead of stopping at the
        // first, and each one becomes a failure of its own.
        engine::LoadReport report;
        CheckGunCustomisation(*g.root, g.file, report);
        for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();

        std::vector<IPartBuild*> initial = g.builder->initialBuilders();
        for (const SlotCase& slot : entry.slots) {
            const std::string where = g.file + ": " + slot.builder;
            auto* b = Builder<ItemablePartBuilder>(g, slot.builder);
            ASSERT_TRUE(b) << where << ": no item slot";
            EXPECT_EQ(b->Selected(), std::optional<int>(0)) << where << ": the first item is the one shown at start";
            // Compares the two answers instead of asking for presence, so a button that should not
            // show, such as the mount's, fails just like a missing one.
            EXPECT_EQ(std::find(initial.begin(), initial.end(), b) != initial.end(), slot.initial)
                << where << ": GunBuilder._initialBuilders";
            // The two kinds of slot keep their items in differently named fields. The name serves
            // the messages only, which then point at the right list in the template.
            const std::string list = dynamic_cast<GoTypePartBuilder*>(b) ? "_buildItemGoTypes" : "_buildItemMaterialTypes";
            // An assertion and not an expectation, because the loop below indexes both lists by
            // the same number.
            ASSERT_EQ(b->BuildItems().size(), slot.items.size()) << where << ": " << list;
            for (std::size_t i = 0; i < slot.items.size(); ++i) {
                const auto item = b->GetItem(static_cast<int>(i));
                const ItemCase& want = slot.items[i];
                // Reads, for example, "templates/Gun_AR.json: Builders/Handguard:
                // _buildItemGoTypes[1]".
                const std::string field = where + ": " + list + "[" + std::to_string(i) + "]";
                EXPECT_EQ(item->Id(), want.id) << field;
                EXPECT_EQ(item->Name(), want.name) << field << "._name";
                // The listed price doubles as the lock flag: the AR's long handguard at 250 must
                // be locked, the short one at 0 must not.
                EXPECT_EQ(item->Locked(), want.price > 0) << field << "._preLocked";
                if (want.price > 0) {
                    EXPECT_EQ(item->LockDetails().Coins, want.price) << field << ".lockDetails.Coins";
                }
            }
            if (!slot.extraOf.empty()) {
                // Extras are looked for on the sight slot alone, so a row with extraOf set needs a
                // gun that has Builders/Sight.
                auto* owner = Builder<ItemablePartBuilder>(g, "Builders/Sight");
                const auto item = owner ? owner->GetItem(slot.extraOf) : nullptr;
                ASSERT_TRUE(item) << where << ": no item " << slot.extraOf;
                const auto extras = item->Extras();
                // The cast gives the builder the pointer type that Extras holds, so that like is
                // compared with like.
                EXPECT_NE(std::find(extras.begin(), extras.end(), static_cast<IExtraPart*>(b)), extras.end())
                    << where << ": not an extra of " << slot.extraOf;
            }
        }

        // The finish slot dresses the renderer listed for it, and its camo item hands that
        // renderer to the camouflage builder.
        auto* finish = Builder<MaterialTypePartBuilder>(g, "Builders/Finish");
        auto* camo = Builder<MaterialBuilder>(g, "Builders/Camo");
        ASSERT_TRUE(finish && camo) << g.file << ": Builders/Finish and Builders/Camo";
        engine::SceneObject* dressed = g.root->Find(entry.finishRenderer);
        ASSERT_TRUE(dressed) << g.file << ": " << entry.finishRenderer;
        EXPECT_EQ(finish->meshRenderer(), dressed->GetComponent<engine::MeshRenderer>())
            << g.file << ": Builders/Finish: MaterialTypePartBuilder.meshRenderer";
        // Holds straight after Init, although the slot starts on its first item and Camo is the
        // last one listed for each gun. The camouflage builder must not have to wait for Camo to
        // be chosen.
        EXPECT_EQ(camo->meshRenderer.Get(), finish->meshRenderer()) << g.file << ": Builders/Camo";

        const std::string where = g.file + ": Builders/Camo: MaterialBuilder";
        // The names are gathered first and compared as one list, so a missing, added or swapped
        // tint shows up in a single failure.
        std::vector<std::string> tints;
        for (const auto& build : camo->colorBuilds()) {
            tints.push_back(build->propertyName());
            EXPECT_EQ(build->colors().size(), 12u) << where << ".colorPropertyGroup: " << build->propertyName();
        }
        EXPECT_EQ(tints, kTints) << where << ".colorPropertyGroup";
        const auto& patterns = camo->textureBuild();
        ASSERT_TRUE(patterns) << where;
        EXPECT_EQ(patterns->PropertyName(), "_CamoPatternMap") << where << ".propertyAndTextureGroupScriptable";
        std::vector<std::string> ids;
        std::vector<int> prices;
        for (const auto& pattern : patterns->Textures()) {
            ids.push_back(pattern->Id());
            // Folds lock and price into one number in the manner of kPatternPrices. A pattern that
            // is priced but not locked counts as 0 and fails the comparison.
            prices.push_back(pattern->Locked() ? pattern->LockDetails().Coins : 0);
            EXPECT_TRUE(pattern->Texture()) << where << ": pattern \"" << pattern->Id() << "\" has no texture";
        }
        EXPECT_EQ(ids, kPatterns) << where << ".propertyAndTextureGroupScriptable";
        EXPECT_EQ(prices, kPatternPrices) << where << ": the locked patterns and their prices, on a fresh install";
    }
}

// The new slots' own data through the rules every slot follows: the second item previews on
// its own, a locked one is bought at its listed price, committed and saved with the gun; a
// restart finds it still unlocked.
TEST_F(GunContent, TheSecondItemOfEachNewSlotIsPreviewedBoughtAndSaved) {
    // Each row names a slot with its first and second item. A price of 0 marks a second item that
    // is sold unlocked, for which the purchase is skipped.
    const struct {
        std::string code, slot, first, second;
        int price;
    } cases[] = {
        {"AR", "Builders/Handguard", "AR/Handguard/Short", "AR/Handguard/Long", 250},
        {"SG", "Builders/Stock", "SG/Stock/Full", "SG/Stock/Pistol grip", 200},
        {"SR", "Builders/Mount", "SR/Sight/Scope/Mount/Low", "SR/Sight/Scope/Mount/High", 0},
        {"AR", "Builders/Finish", "AR_Polymer", "Tan", 0},
        {"P9", "Builders/Finish", "P9_Polymer", "Tan", 0},
    };
    for (const auto& c : cases) {
        const std::string where = c.code + " " + c.slot;
        // Starts each row on a newly loaded gun, so no pointer or preview from the previous row
        // carries over.
        Restart();
        // The result is used without a check, so each code in the rows above must also stand in
        // Guns.
        const GunCase& entry = *std::find_if(Guns().begin(), Guns().end(), [&](const GunCase& s) { return s.code == c.code; });
        LoadedGun g = Load(entry);
        auto* b = Builder<ItemablePartBuilder>(g, c.slot);
        ASSERT_TRUE(b) << where;
        // Null for a slot that swaps materials. It decides below whether the visible objects or
        // the renderer's material are checked.
        auto* part = dynamic_cast<GoTypePartBuilder*>(b);
        // The id of a part item is also the path of its object below the gun's root, so it can be
        // looked up directly.
        auto shown = [&](const std::string& id) { return g.root->Find(id)->ActiveSelf(); };
        auto* renderer = part ? nullptr : Builder<MaterialTypePartBuilder>(g, c.slot)->meshRenderer();

        // Selecting previews an item even while it is locked, as the AR's long handguard is here,
        // and leaves the slot waiting for a commit.
        ASSERT_TRUE(b->SelectItem(c.second)) << where;
        EXPECT_EQ(b->currentState(), ItemablePartBuilder::State::WaitingForCommit) << where;
        if (part) {
            EXPECT_TRUE(shown(c.second) && !shown(c.first)) << where << ": the preview alone is shown";
        } else {
            // For a finish the item's id is the name of its material, so one string serves for
            // both.
            EXPECT_EQ(renderer->SharedMaterial()->Name(), c.second) << where;
        }
        // Ends the preview, so the purchase below starts from the default item again.
        b->RevertItem();
        if (part) {
            EXPECT_TRUE(shown(c.first) && !shown(c.second)) << where << ": the default again";
        } else {
            EXPECT_EQ(renderer->SharedMaterial()->Name(), c.first) << where;
        }

        // Read after the preview, which must not have opened the lock.
        EXPECT_EQ(b->GetItem(c.second)->Locked(), c.price > 0) << where;
        if (c.price > 0) {
            // Set anew for each priced row, so the sums do not depend on earlier purchases: the
            // handguard leaves 750 coins, the pistol grip 800.
            ResourceManager::SetCoins(1000);
            bool unlocked = false;
            // The callback reports the outcome after the pop-up has been answered, so unlocked
            // stays false while the question is still open.
            b->UnlockItem(c.second, [&](bool ok) { unlocked = ok; });
            ASSERT_TRUE(SharedPopUp()->active()) << where << ": the price question";
            SharedPopUp()->OnClickPositive();
            EXPECT_TRUE(unlocked) << where;
            EXPECT_EQ(ResourceManager::Coins(), 1000 - c.price) << where;
        }
        // Selected once more because RevertItem dropped the preview and buying an item does not
        // commit it.
        ASSERT_TRUE(b->SelectItem(c.second));
        b->CommitSelection();
        EXPECT_TRUE(g.builder->dirty()) << where;
        g.builder->Save();
        EXPECT_FALSE(g.builder->dirty()) << where;

        Restart();
        // Both g and b are fetched again, as they still refer to the gun from before the restart.
        g = Load(entry);
        b = Builder<ItemablePartBuilder>(g, c.slot);
        EXPECT_FALSE(b->GetItem(c.second)->Locked()) << where << ": still unlocked after a restart";
        if (c.price > 0) {
            // The lock of a part item is stored under the item's id alone, whereas those of
            // colours and patterns include the gun's id.
            EXPECT_FALSE(PrefManagerSim::IsLocked(c.second)) << where;
        }
    }
}

// The mount is offered only through the scope: it goes with the scope when the iron sights
// are chosen, and the chosen rings are there again when the scope comes back.
TEST_F(GunContent, TheScopeMountRidesWithTheScope) {
    const LoadedGun g = Load(Guns()[3]);
    auto* sight = Builder<GoTypePartBuilder>(g, "Builders/Sight");
    auto* mount = Builder<GoTypePartBuilder>(g, "Builders/Mount");
    ASSERT_TRUE(sight && mount);
    // The mount is not among the initial builders, so it depends on being initialised as the
    // scope's extra.
    EXPECT_TRUE(mount->Initialized()) << "the gun builder initialises the extra too";
    ASSERT_TRUE(mount->SelectItem("SR/Sight/Scope/Mount/High"));
    mount->CommitSelection();
    // Asks for the state in the hierarchy because the rings are children of the scope: hiding the
    // scope hides them even when their own flag is still on.
    EXPECT_TRUE(g.root->Find("SR/Sight/Scope/Mount/High")->ActiveInHierarchy());
    EXPECT_FALSE(g.root->Find("SR/Sight/Scope/Mount/Low")->ActiveInHierarchy());
    ASSERT_TRUE(sight->SelectItem("SR/Sight/Iron"));
    sight->CommitSelection();
    EXPECT_FALSE(g.root->Find("SR/Sight/Scope/Mount/High")->ActiveInHierarchy()) << "no rings without the scope";
    ASSERT_TRUE(sight->SelectItem("SR/Sight/Scope"));
    sight->CommitSelection();
    EXPECT_TRUE(g.root->Find("SR/Sight/Scope/Mount/High")->ActiveInHierarchy());
    // The mount keeps its own selection while the scope is away; High is index 1.
    EXPECT_EQ(mount->Selected(), std::optional<int>(1));
    // Two slots were committed, the sight and the mount, and one save has to leave both clean.
    g.builder->Save();
    EXPECT_FALSE(g.builder->dirty());
}

TEST_F(CustomFixture, TheSniperOffersItsSightsAndFinishes) {
    engine::SceneObject* root = engine::Instantiate(engine::TemplateRef{"Gun_SR"});
    ASSERT_TRUE(root);
    auto* builder = root->GetComponent<GunBuilder>();
    ASSERT_TRUE(builder);
    Gun* gun = root->GetComponent<Gun>();
    // Checked before SetGun, so the link must come from the gun and not from this test. The cast
    // matches the interface type that Builder returns.
    ASSERT_EQ(gun->Builder(), static_cast<IGunOwned*>(builder)) << "the gun hands itself to its builder";
    builder->SetGun(gun);
    builder->Init();
    auto* sight = root->Find("Builders/Sight")->GetComponent<GoTypePartBuilder>();
    auto* finish = root->Find("Builders/Finish")->GetComponent<MaterialTypePartBuilder>();
    EXPECT_EQ(sight->GetItem(0)->Id(), "SR/Sight/Scope") << "ids start with the gun's own model child";
    EXPECT_EQ(sight->Selected(), std::optional<int>(0));
    EXPECT_EQ(finish->Selected(), std::optional<int>(0)) << "the stock's laminate is the first finish";
    // An entry needs both a button to create and a place on the gun to put it.
    for (const auto& entry : builder->_buttonAndPartBuilders) {
        EXPECT_FALSE(entry.buttonPrefab().Empty());
        EXPECT_TRUE(entry.targetTransform());
    }
    ASSERT_TRUE(sight->SelectItem("SR/Sight/Iron"));
    sight->CommitSelection();
    EXPECT_TRUE(root->Find("SR/Sight/Iron")->ActiveSelf());
    EXPECT_FALSE(root->Find("SR/Sight/Scope")->ActiveSelf());
    // The iron sights are committed but not saved, so the change still counts as open.
    EXPECT_TRUE(builder->dirty());
}

} // namespace
