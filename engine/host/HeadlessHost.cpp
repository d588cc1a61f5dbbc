/*
 * Runs a world at a fixed step without window or renderer. The constructor makes the library and
 * the world current and adds the systems; Boot() must then read the data index before LoadScene()
 * can find scenes, and RunFrames() or RunUntil() steps the world.
 */
#include "engine/host/HeadlessHost.h"

#include <filesystem>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/host/PlatformFolders.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/persist/PreferenceFlushSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"

namespace engine {

HeadlessHost::HeadlessHost(std::string dataDir, float frameStep)
    : library_(std::make_unique<DataLibrary>(std::move(dataDir))), world_(std::make_unique<World>()),
      frameStep_(frameStep) {
    library_->MakeCurrent();
    world_->MakeCurrent();
    InstallPlatformDataFolder();
    // Every engine service up front, in frame order (audio is silent here).
    InputSystem::Of(*world_);
    world_->AddSystem<UiSystem>();
    PhysicsWorld::Of(*world_);
    AnimationSystem::Of(*world_);
    world_->AddSystem<AudioSystem>();
    world_->AddSystem<PreferenceFlushSystem>();
    FontLibrary::AddSearchDirectory(std::filesystem::path(library_->DataDir()) / "fonts");
}

HeadlessHost::~HeadlessHost() {
    // The world goes first, while the library it was installed from still exists.
    world_.reset();
    library_.reset();
}

bool HeadlessHost::Boot() {
    LoadReport report;
    const bool ok = library_->LoadIndex(report);
    report.LogAll();
    // Installed even when the index failed to load; the caller learns of the failure from the
    // result.
    library_->Install(*world_);
    return ok;
}

bool HeadlessHost::LoadScene(const std::string& name) { return world_->LoadScene(name); }

void HeadlessHost::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step(frameStep_);
}

// The condition is tested before each step and once more after the last, so maxFrames of 0 still
// tests it once.
bool HeadlessHost::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world_->Step(frameStep_);
    }
    return done();
}

std::string FindDefaultDataDir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Without argv0 the search starts at the current directory.
    fs::path start = argv0 ? fs::absolute(fs::path(argv0), ec).parent_path() : fs::current_path(ec);
    for (fs::path p = start; !p.empty(); p = p.parent_path()) {
        if (fs::is_regular_file(p / "data" / "scenes.json", ec)) return (p / "data").lexically_normal().string();
        // The root directory is its own parent, so without this test the loop would not end there.
        if (p == p.parent_path()) break;
    }
    return "data";
}

} // namespace engine
