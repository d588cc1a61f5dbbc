#include "game/workshop/MyCamera.h"

#include <stdexcept>

#include "engine/anim/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/render/Camera.h"

void MyCamera::DeclareFields(engine::FieldSet<MyCamera>& f) {
    f.Add("_controller", &MyCamera::_controller);
    f.Add("mAnimation", &MyCamera::mAnimation);
    f.AddProperty("mode", [](const MyCamera& c) { return engine::Json(std::string(engine::EnumToString(c._mode))); });
    f.AddProperty("Initialized", [](const MyCamera& c) { return engine::Json(c._initialized); });
}

void MyCamera::SetMode(Mode mode) {
    _lastMode = _mode;
    _mode = mode;
    if (CameraController* c = _controller.Get()) c->SetActive(mode == Mode::NORMAL);
}

void MyCamera::Init() {
    if (_initialized) return;
    if (CameraController* c = _controller.Get()) {
        GetTransform().SetPosition(c->BasePosition());
        c->SetMDirection(CameraController::Direction::Y_ONLY);
    }
    _initialized = true;
}

void MyCamera::ReturnToBasePosition(std::function<void()> onFinished, float speed) {
    if (CameraController* c = _controller.Get()) c->MoveCameraTo(c->BasePosition(), std::move(onFinished), speed);
}

void MyCamera::PlayAnimation(const engine::ClipPtr& clip, std::function<void()> onFinished) {
    if (_mode != Mode::ANINATION) throw std::logic_error("You have to Called StartAnimationMode before Play animation");
    engine::Animation* player = mAnimation.Get();
    if (!player || !clip) throw std::invalid_argument("MyCamera.PlayAnimation needs an animation player and a clip");
    const std::string name = clip->name;
    player->AddClip(clip, name);
    player->Play(name);
    StartRoutine(WaitForClip(name, std::move(onFinished)));
}

engine::Task MyCamera::WaitForClip(std::string name, std::function<void()> onFinished) {
    co_await engine::WaitUntil([this] {
        engine::Animation* player = mAnimation.Get();
        return !player || !player->IsPlaying();
    });
    if (engine::Animation* player = mAnimation.Get()) player->RemoveClip(name);
    if (onFinished) onFinished();
}

std::shared_ptr<IStateSave> MyCamera::GetCurrentStateSave() {
    auto save = std::make_shared<StateSave>();
    save->position = GetTransform().Position();
    save->rotation = GetTransform().Rotation();
    if (engine::Camera* camera = engine::Camera::Main()) save->fieldOfView = camera->FieldOfView();
    return save;
}

void MyCamera::SetCurrentStateSave(const std::shared_ptr<IStateSave>& save) {
    if (_initialized) return;
    auto* mine = dynamic_cast<StateSave*>(save.get());
    if (!mine) throw std::invalid_argument("MyCamera.SetCurrentStateSave needs a MyCamera.StateSave");
    GetTransform().SetPosition(mine->position);
    GetTransform().SetRotation(mine->rotation);
    if (engine::Camera* camera = engine::Camera::Main()) camera->SetFieldOfView(mine->fieldOfView);
    _initialized = true;
}
