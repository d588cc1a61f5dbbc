// A private persistent-data folder and a running world for the shell's managers; Restart()
// is a quit and relaunch: pending preferences are flushed, every manager is destroyed with
// its world, and the stores load again from disk.
#pragma once

#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

struct ShellFixture : ::testing::Test {
    testing_support::TempFolder dir;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::PreferenceStore::CloseCurrent();
        Start();
    }
    void TearDown() override {
        world.reset();
        engine::PreferenceStore::CloseCurrent();
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    void Start() {
        world = std::make_unique<engine::World>();
        world->MakeCurrent();
    }
    void Restart() {
        world.reset();
        engine::PreferenceStore::CloseCurrent();
        Start();
    }
    engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Current(); }
};
