/*
 * Exercises the static DataManager calls over a real preference store: the first call creates the
 * single instance in the current world, and later calls reuse it. A component already placed in a
 * scene takes that role instead, and a second one removes its own object. The instance ends with
 * its world, while the stored values outlive it and are read back by the next one.
 */
#include "game/shell/DataManager.h"
#include "ShellFixture.h"

using DataManagerTest = ShellFixture;

TEST_F(DataManagerTest, FirstUseCreatesAKeptObjectNamedDataManager) {
    EXPECT_FALSE(DataManager::HasKey("music"));
    engine::SceneObject* object = world->FindObject("DataManager");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->KeepAcrossLoads());
    EXPECT_EQ(object->GetComponent<DataManager>(), &DataManager::instance());
    EXPECT_EQ(world->Roots().size(), 1u); // later uses reuse it

    DataManager::SetInt("music", 0);
    DataManager::SetFloat("timescale", 0.25f);
    DataManager::SetString("note", "text");
    DataManager::SetInt("gone", 1);
    DataManager::DeleteKey("gone");
    Restart();
    // The fallback 1 differs from the stored 0, so a lost value cannot pass unnoticed.
    EXPECT_EQ(DataManager::GetInt("music", 1), 0);
    EXPECT_EQ(DataManager::GetFloat("timescale", 1), 0.25f);
    EXPECT_EQ(DataManager::GetString("note"), "text");
    EXPECT_FALSE(DataManager::HasKey("gone"));
}

TEST_F(DataManagerTest, ASecondCopyInASceneDestroysItsOwnObject) {
    auto& first = world->CreateObject("Managers");
    auto* placed = first.AddComponent<DataManager>();
    EXPECT_EQ(&DataManager::instance(), placed);
    EXPECT_TRUE(first.KeepAcrossLoads());

    auto& second = world->CreateObject("Managers (copy)");
    second.AddComponent<DataManager>();
    // The handle turns false once the object is destroyed, which has happened by the end of the
    // next step.
    engine::Handle<engine::SceneObject> secondHandle(&second);
    world->Step(1.0f / 30.0f);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(&DataManager::instance(), placed);
    EXPECT_EQ(world->FindObject("DataManager"), nullptr);
}

TEST_F(DataManagerTest, TheInstanceGoesWithItsWorldAndComesBackFromDisk) {
    DataManager::SetInt("smoke", 0);
    world.reset();
    EXPECT_THROW(DataManager::instance(), std::logic_error); // no world is running
    Start();
    EXPECT_EQ(DataManager::GetInt("smoke", 1), 0);
}
