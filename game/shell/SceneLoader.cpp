/*
 * Runs one scene change at a time behind a loading panel. LoadScene finds or builds the loader,
 * Start resets the panel and launches the Load routine, and Load passes the engine's progress
 * through LoadingPace each frame and on to the listener. LoadingPace alone decides when the held
 * scene may activate. The panel keeps its own time: the dots advance in OnFrame, and the hide is a
 * separate routine that the next Init stops.
 */
#include "game/shell/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/host/Trace.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/shell/ShellRandom.h"

#include <algorithm>

// The order of the draws is part of the result: with a seeded generator, swapping two lines gives
// different paces for the same seed.
LoadingPace LoadingPace::Draw() {
    LoadingPace pace;
    pace.maxLoadingAtStart = ShellRandom::Range(15.0f, 50.0f) / 100.0f;
    pace.activateScene = ShellRandom::Range(0.93f, 0.99f);
    pace.minTimeLoader = ShellRandom::Range(0.7f, 1.6f);
    return pace;
}

LoadingPace::Result LoadingPace::Step(float elapsedTime, float p) {
    const float t = elapsedTime / minTimeLoader;
    Result r;
    if (p < 0.9f) {
        // While time is ahead of the load the bar follows p; otherwise it is capped. With a cap of
        // 0.15 and p = 0.6, t = 0.7 shows 0.6 but t = 0.3 shows 0.15. The outer max keeps the bar
        // from moving back.
        showingProgress = t > p ? std::max(showingProgress, p) : std::max(showingProgress, std::min(p, maxLoadingAtStart));
        r.shown = showingProgress;
        return r;
    }
    // Negative means not reached yet, so only the first step at 0.9 or above records the time.
    if (mProgressAt90 < 0.0f) mProgressAt90 = t;
    if (t >= activateScene) {
        r.allowActivation = true;
        r.shown = std::max(showingProgress, p);
        return r;
    }
    const float span = 1.0f - mProgressAt90;
    const float k = span > 0.0f ? std::clamp((t - mProgressAt90) / span, 0.0f, 1.0f) : 1.0f;
    // Eases from the cap towards full over the time left after 0.9. With a cap of 0.15 and 0.9
    // reached at t = 0.2, t = 0.6 gives k = 0.5, L = 42.5 and 0.575 shown.
    const float L = (100.0f - 100.0f * maxLoadingAtStart) * k;
    showingProgress = std::max(showingProgress, maxLoadingAtStart + L / 100.0f);
    r.shown = showingProgress;
    return r;
}

void SceneLoader::DeclareFields(engine::FieldSet<SceneLoader>& f) {
    f.Add("loadingPannelScript", &SceneLoader::loadingPannelScript);
    f.AddProperty("loading", [](const SceneLoader& self) { return engine::Json(self.loading_); });
}

void SceneLoader::OnCreated() {
    if (SceneLoader* current = instance_.Get(); current && current != this) {
        // A second copy removes itself and must not go on to claim the handle.
        GetWorld().Destroy(Owner());
        return;
    }
    instance_ = this;
    GetWorld().KeepAcrossLoads(Owner().Root());
}

void SceneLoader::OnDestroyed() {
    // A duplicate being destroyed must leave the live loader's handle alone.
    if (instance_.Get() == this) instance_ = {};
}

SceneLoader* SceneLoader::instance() {
    if (SceneLoader* current = instance_.Get()) return current;
    if (!engine::World::Current()) return nullptr;
    engine::SceneObject* root = engine::Instantiate(engine::TemplateRef{"LoadingCanvas"}, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    // OnCreated of a loader in the template fills instance_; if it is still empty here, the object
    // just made is of no use and is removed.
    if (root && !instance_) {
        engine::Log::Error("LoadingCanvas: the template has no SceneLoader at its root");
        engine::World::Current()->Destroy(*root);
    }
    return instance_.Get();
}

void SceneLoader::LoadScene(const std::string& name, const std::string& loadingStr) {
    if (SceneLoader* loader = instance()) {
        loader->Start(name, loadingStr);
        return;
    }
    // No panel to show: change the scene all the same.
    if (engine::World* world = engine::World::Current()) {
        world->SetTimeScale(1.0f);
        world->LoadScene(name);
    }
}

ISceneLoaderListner* SceneLoader::Listener() const { return loadingPannelScript.Get(); }

void SceneLoader::Start(const std::string& name, const std::string& loadingStr) {
    if (loading_) {
        engine::Log::Info("scene loader: \"" + name + "\" asked for while a load runs; ignored");
        return;
    }
    if (ISceneLoaderListner* listener = Listener()) listener->Init(loadingStr);
    // Load counts deltaTime, so a slowed or paused game would stretch the minimum time.
    GetWorld().SetTimeScale(1.0f);
    // Set before the routine starts, since Load clears it when done; setting it afterwards could
    // overwrite that.
    loading_ = true;
    routine_ = StartRoutine(Load(GetWorld().LoadSceneAsync(name)));
}

engine::Task SceneLoader::Load(std::shared_ptr<engine::SceneLoadOperation> op) {
    // The component may be destroyed while the routine waits; this handle tells, before a member
    // is touched again.
    const engine::Handle<SceneLoader> self(this);
    op->SetAllowSceneActivation(false);
    pace_ = LoadingPace::Draw();
    elapsedTime_ = 0.0f;
    for (bool first = true;; first = false) {
        ISceneLoaderListner* listener = Listener();
        // Stays on the bar only when the load is done in this pass; otherwise the paced value
        // replaces it below before the routine yields.
        if (!first && listener) listener->UpdateProgress(99.0f);
        if (op->IsDone()) {
            loading_ = false;
            if (engine::Trace::IsOpen()) engine::Trace::Emit("sceneLoaded", {{"scene", op->SceneName()}});
            if (listener) listener->OnFinished();
            co_return;
        }
        const float real = op->Progress();
        const LoadingPace::Result r = pace_.Step(elapsedTime_, real);
        if (r.allowActivation && !op->AllowSceneActivation()) op->SetAllowSceneActivation(true);
        if (listener) listener->UpdateProgress(r.shown);
        if (engine::Trace::IsOpen())
            engine::Trace::Emit("loading", {{"scene", op->SceneName()}, {"real", real}, {"shown", r.shown},
                                            {"allowed", op->AllowSceneActivation()}});
        elapsedTime_ += GetWorld().GetTime().deltaTime;
        co_await engine::NextFrame();
        if (!self) co_return;
    }
}

void LoadingPannelScriptSim::DeclareFields(engine::FieldSet<LoadingPannelScriptSim>& f) {
    f.Add("slider", &LoadingPannelScriptSim::slider);
    f.Add("loadingText", &LoadingPannelScriptSim::loadingText);
    f.Add("panel", &LoadingPannelScriptSim::panel);
    f.Add("timeBetweenNextSteps", &LoadingPannelScriptSim::timeBetweenNextSteps);
    f.Add("stepCount", &LoadingPannelScriptSim::stepCount);
    f.AddProperty("showing", [](const LoadingPannelScriptSim& self) { return engine::Json(self.Showing()); });
    f.AddProperty("value", [](const LoadingPannelScriptSim& self) { return engine::Json(self.Value()); });
}

bool LoadingPannelScriptSim::Showing() const {
    const engine::SceneObject* shown = panel.Get() ? panel.Get() : &Owner();
    return shown->ActiveSelf();
}

float LoadingPannelScriptSim::Value() const { return slider ? slider->Value() : 0.0f; }

void LoadingPannelScriptSim::Init(const std::string& loadingTxt) {
    hide_.Stop(); // a hide still pending from the last load must not hide this one
    loadingStr = loadingTxt;
    loadingStrStep = 0;
    elapsedTime = 0.0f;
    if (auto* s = slider.Get()) s->SetValueWithoutNotify(0.0f);
    ShowText();
    (panel.Get() ? *panel.Get() : Owner()).SetActive(true);
}

void LoadingPannelScriptSim::UpdateProgress(float progress) {
    if (auto* s = slider.Get()) s->SetValueWithoutNotify(progress);
}

void LoadingPannelScriptSim::OnFinished() { hide_ = StartRoutine(HideLater()); }

engine::Task LoadingPannelScriptSim::HideLater() {
    co_await engine::WaitSeconds(0.5);
    (panel.Get() ? *panel.Get() : Owner()).SetActive(false);
}

void LoadingPannelScriptSim::OnFrame() {
    if (!Showing()) return;
    elapsedTime += GetWorld().GetTime().unscaledDeltaTime;
    if (elapsedTime < timeBetweenNextSteps) return;
    elapsedTime = 0.0f;
    // With stepCount 3 the dots run 0, 1, 2, 3, 0. A count of zero or less shows none, which also
    // keeps -1 from making the divisor zero.
    loadingStrStep = stepCount > 0 ? (loadingStrStep + 1) % (stepCount + 1) : 0;
    ShowText();
}

void LoadingPannelScriptSim::ShowText() {
    if (auto* t = loadingText.Get()) t->SetText(loadingStr + std::string(static_cast<std::size_t>(loadingStrStep), '.'));
}
