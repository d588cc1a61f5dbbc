/*
 * Switches the workshop camera between orbit control and clip playback, and saves and restores its
 * placement. SetMode turns the orbit controller on in NORMAL and off otherwise, so a clip and the
 * controller do not both drive the camera. A clip needs the animation mode first; PlayAnimation
 * then starts it and WaitForClip watches for its end. Init and SetCurrentStateSave share
 * _initialized: whichever runs first places the camera, and the other then does nothing.
 */
#include "game/workshop/MyCamera.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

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

// _lastMode remembers a single step back, which EndAnimationMode uses to return to the mode before
// the clip.
void MyCamera::SetMode(Mode mode) {
    _lastMode = _mode;
    _mode = mode;
    if (CameraController* c = _controller.Get()) c->SetActive(mode == Mode::NORMAL);
}

void MyCamera::Init() {
    // A camera already placed by a restored record keeps that placement instead of jumping to the
    // base position.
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
    // The routine gets its own copy of the name, since this local is gone once the method returns.
    StartRoutine(WaitForClip(name, std::move(onFinished)));
}

engine::Task MyCamera::WaitForClip(std::string name, std::function<void()> onFinished) {
    // A clip that holds its last pose (ClampForever) never stops by itself: its end is when
    // its time has reached its length. The condition captures plain values only (the name
    // stays in this routine's frame): a condition that owned a copy of the string, built in
    // the co_await operand, was freed twice with this compiler.
    const std::string* clip = &name;
    // The wait ends when the player is gone, the clip no longer plays, its state is missing or its
    // time has reached its length.
    co_await engine::WaitUntil([this, clip] {
        engine::Animation* player = mAnimation.Get();
        if (!player || !player->IsPlaying(*clip)) return true;
        const engine::AnimationState* state = player->GetState(*clip);
        return !state || state->NormalizedTime() >= 1.0f;
    });
    // The player is looked up again because it may have been destroyed during the wait. The clip
    // is removed before the callback, so a callback that plays a clip of the same name does not
    // lose it.
    if (engine::Animation* player = mAnimation.Get()) player->RemoveClip(name);
    if (onFinished) onFinished();
}

std::shared_ptr<IStateSave> MyCamera::GetCurrentStateSave() {
    auto save = std::make_shared<StateSave>();
    save->position = GetTransform().Position();
    save->rotation = GetTransform().Rotation();
    // Without a main camera the record keeps its default of 60 degrees.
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
    // Marks the camera as placed, so a later Init leaves the restored position alone.
    _initialized = true;
}

nlohmann::json MyCamera::StateSave::ToJson() const {
    // The rotation is written w first; ReadStateSave reads the four numbers back in that order.
    return {{"objectId", objectId()},
            {"position", {position.x, position.y, position.z}},
            {"rotation", {rotation.w, rotation.x, rotation.y, rotation.z}},
            {"fieldOfView", fieldOfView}};
}

namespace {
// `n` finite numbers from `j[key]` into `out`; false with `error` otherwise.
bool ReadNumbers(const nlohmann::json& j, const char* key, std::size_t n, float* out, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != n) {
        error = std::string("\"") + key + "\" needs " + std::to_string(n) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const nlohmann::json& v = (*it)[i];
        // The type is tested first because get<double> throws on a non-number. Magnitudes above
        // 1e6 are refused too.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 1e6) {
            error = std::string("\"") + key + "\" holds " + v.dump() + ", not a finite number";
            return false;
        }
        out[i] = v.get<float>();
    }
    return true;
}
} // namespace

std::shared_ptr<IStateSave> MyCamera::ReadStateSave(const nlohmann::json& record, std::string& error) const {
    if (!record.is_object()) {
        error = "a camera record is an object";
        return nullptr;
    }
    float p[3], q[4];
    // Position is read first, so when both are bad the error names the position.
    if (!ReadNumbers(record, "position", 3, p, error) || !ReadNumbers(record, "rotation", 4, q, error)) return nullptr;
    const auto f = record.find("fieldOfView");
    // A missing or non-numeric field becomes 0, which the range check below refuses.
    const float fov = f != record.end() && f->is_number() ? f->get<float>() : 0.0f;
    const glm::quat rotation(q[0], q[1], q[2], q[3]);
    // Normalising divides by the length, so a quaternion near zero is refused first. One such as
    // (2, 0, 0, 0) passes and is stored as (1, 0, 0, 0).
    if (glm::length(rotation) < 1e-3f) {
        error = "\"rotation\" is no rotation";
        return nullptr;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(fov > 0.0f && fov < 180.0f)) {
        error = "\"fieldOfView\" must lie between 0 and 180 degrees";
        return nullptr;
    }
    auto save = std::make_shared<StateSave>();
    save->position = {p[0], p[1], p[2]};
    save->rotation = glm::normalize(rotation);
    save->fieldOfView = fov;
    return save;
}
