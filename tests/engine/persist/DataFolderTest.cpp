/*
 * Checks how the persistent-data folder is chosen: the environment variable first, then the
 * platform provider, and an error when there is neither.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/persist/DataFolder.h"
#include "engine/persist/DurableFile.h"
#include "support/TempFolder.h"

namespace {

TEST(DataFolderTest, EnvironmentWinsThenThePlatformFolderElseAClearError) {
    testing_support::TempFolder env, platform;
    engine::SetPlatformDataFolderProvider([&] { return platform.Path() / "Boltworks"; });
    setenv("BOLTWORKS_DATA_DIR", env.Path().c_str(), 1);
    EXPECT_EQ(engine::PersistentDataFolder(), env.Path());
    unsetenv("BOLTWORKS_DATA_DIR");
    EXPECT_EQ(engine::PersistentDataFolder(), platform.Path() / "Boltworks");
    EXPECT_TRUE(std::filesystem::is_directory(platform.Path() / "Boltworks")); // made when missing

    // The variable is already unset, so this removes the last source. It also drops the lambda,
    // whose reference to the local platform folder would dangle after the test.
    engine::SetPlatformDataFolderProvider(nullptr);
    try {
        engine::PersistentDataFolder();
        ADD_FAILURE() << "expected an error";
    } catch (const engine::PersistError& e) {
        EXPECT_STREQ(e.what(), "persistent-data folder: no platform folder is known; set BOLTWORKS_DATA_DIR");
    }
}

} // namespace
