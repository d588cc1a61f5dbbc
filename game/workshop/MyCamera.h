// MyCamera: the workshop's main camera. It owns the orbit controller, plays designer-made
// camera clips (aiming in and out) in an animation mode that switches the controller off,
// and keeps its placement across a workshop reload.
#pragma once

#include <functional>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/IInitializable.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/StateSave.h"

namespace engine {
class Animation;
}

class MyCamera : public engine::Component, public IStateSettable, public IInitializable<> {
public:
    enum class Mode { NORMAL = 0, ANINATION = 1 };

    struct StateSave : IStateSave {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
        int objectId() const override { return 10; }
        nlohmann::json ToJson() const override;
    };

    static void DeclareFields(engine::FieldSet<MyCamera>& f);

    CameraController* controller() const { return _controller.Get(); }
    Mode mode() const { return _mode; }
    void SetMode(Mode mode);
    Mode lastMode() const { return _lastMode; }

    bool Initialized() const override { return _initialized; }
    void Init() override;
    void ReturnToBasePosition(std::function<void()> onFinished, float speed);
    void StartAnimationMode() { SetMode(Mode::ANINATION); }
    void EndAnimationMode() { SetMode(_lastMode); }
    // Throws unless the animation mode was started first.
    void PlayAnimation(const engine::ClipPtr& clip, std::function<void()> onFinished);

    int objectId() const override { return 10; }
    std::shared_ptr<IStateSave> GetCurrentStateSave() override;
    void SetCurrentStateSave(const std::shared_ptr<IStateSave>& save) override;
    std::shared_ptr<IStateSave> ReadStateSave(const nlohmann::json& record, std::string& error) const override;

private:
    engine::Task WaitForClip(std::string name, std::function<void()> onFinished);

    engine::Handle<CameraController> _controller;
    engine::Handle<engine::Animation> mAnimation;
    bool _initialized = false;
    Mode _mode = Mode::NORMAL;
    Mode _lastMode = Mode::NORMAL;
};

BW_ENUM_NAMES(MyCamera::Mode, {"NORMAL", MyCamera::Mode::NORMAL}, {"ANINATION", MyCamera::Mode::ANINATION});
