// Scene changes behind the loading panel.
//
// SceneLoader.LoadScene(name, loadingStr) shows the panel, sets the game speed to 1, starts the
// engine's background load with the switch held back, and paces the bar (LoadingPace): it
// never runs ahead of the real load below 90 %, and from there eases to the end over a
// randomised minimum time before the new scene may take over. The panel hides 0.5 s after the
// load is done. A load asked for while one runs is ignored (the first wins), and a new load
// cancels a pending hide, so a double tap never runs two switches or hides the wrong panel.
//
// The loader is the "LoadingCanvas" template (made at the origin on first use, kept for the
// whole run); its listener is a LoadingPannelScriptSim. With no template the scene still
// changes, without a panel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/Fields.h"

#include <memory>
#include <string>

namespace engine {
class SceneLoadOperation;
class Slider;
class Text;
} // namespace engine

class ISceneLoaderListner {
public:
    virtual ~ISceneLoaderListner() = default;
    virtual void Init(const std::string& loadingTxt) = 0;
    virtual void UpdateProgress(float progress) = 0;
    virtual void OnFinished() = 0;
};

// The shown progress of one load, step by step (pure; the loader calls Step once per frame).
struct LoadingPace {
    float maxLoadingAtStart = 0.15f; // [0.15, 0.5]: the most shown while time lags the real load
    float activateScene = 0.93f;     // [0.93, 0.99]: the normalised time at which the switch is allowed
    float minTimeLoader = 1.0f;      // [0.7, 1.6] seconds
    float showingProgress = 0.0f;
    float mProgressAt90 = -1.0f; // normalised time at which the real load reached 0.9

    struct Result {
        float shown = 0.0f;
        bool allowActivation = false;
    };
    static LoadingPace Draw();
    // `elapsedTime`: seconds since the load started; `progress`: the real load, 0..1.
    Result Step(float elapsedTime, float progress);
};

class LoadingPannelScriptSim;

class SceneLoader : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<SceneLoader>& f);

    // The loader, made from "LoadingCanvas" on first use; nullptr when that cannot be built.
    static SceneLoader* instance();
    static void LoadScene(const std::string& name, const std::string& loadingStr);

    bool Loading() const { return loading_; }
    float elapsedTime() const { return elapsedTime_; }
    float minTimeLoader() const { return pace_.minTimeLoader; }
    const LoadingPace& pace() const { return pace_; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void Start(const std::string& name, const std::string& loadingStr);
    engine::Task Load(std::shared_ptr<engine::SceneLoadOperation> op);
    ISceneLoaderListner* Listener() const;

    engine::Handle<LoadingPannelScriptSim> loadingPannelScript;
    LoadingPace pace_;
    float elapsedTime_ = 0.0f;
    bool loading_ = false;
    engine::Routine routine_;
    inline static engine::Handle<SceneLoader> instance_;
};

// The loading panel: a 0..1 slider and a "Loading" label whose dots step every
// `timeBetweenNextSteps` seconds up to `stepCount`.
class LoadingPannelScriptSim : public engine::Component, public ISceneLoaderListner {
public:
    static void DeclareFields(engine::FieldSet<LoadingPannelScriptSim>& f);

    void Init(const std::string& loadingTxt) override;
    void UpdateProgress(float progress) override;
    void OnFinished() override;
    bool Showing() const;
    float Value() const;

protected:
    void OnFrame() override;

private:
    engine::Task HideLater();
    void ShowText();

    engine::Handle<engine::Slider> slider;
    engine::Handle<engine::Text> loadingText;
    engine::Handle<engine::SceneObject> panel; // what is shown and hidden; the component's own object when unset
    float timeBetweenNextSteps = 1.0f;
    int stepCount = 3;
    std::string loadingStr;
    int loadingStrStep = 0;
    float elapsedTime = 0.0f;
    engine::Routine hide_;
};

// Loads `sceneName` before its first frame.
class LoadTheScene : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<LoadTheScene>& f) { f.Add("sceneName", &LoadTheScene::sceneName); }

protected:
    void OnFirstFrame() override { SceneLoader::LoadScene(sceneName, "Loading"); }

private:
    std::string sceneName;
};
