/*
 * Creates targets at spawn points and keeps a stage supplied with them. Init collects the points
 * and hands them the tuning values; StartCreating then asks a random free point for the first
 * target. Both the point and the manager listen for the target's end: the point to become free
 * again, the manager to drop it from _targets and perhaps schedule replacements. The settings must
 * therefore be in place before Init, and Init must run before StartCreating, or there are no
 * points to choose from.
 */
#include "game/range/TargetManagerScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "game/foundation/LateCall.h"
#include "game/shell/ShellRandom.h"

// ---------------------------------------------------------------- spawn points

void SpawnPoint::DeclareFields(engine::FieldSet<SpawnPoint>& f) {
    f.Add("_haveHealth", &SpawnPoint::_haveHealth);
    f.AddProperty("Available", [](const SpawnPoint& p) { return engine::Json(p.Available()); });
    // Its target has risen and stands still (may be shot at).
    f.AddProperty("TargetUp", [](const SpawnPoint& p) {
        const ::Target* t = p.Target();
        return engine::Json(t && t->CurrentState() == ::Target::State::WakeUp && !t->Animating());
    });
}

// Unsubscribes from the old target first, so that its later end cannot free a point that already
// holds another one. Passing null releases the point.
void SpawnPoint::SetTarget(::Target* target) {
    if (::Target* old = _targetz.Get()) {
        old->WakedDown.Remove(this, &SpawnPoint::OnTargetGone);
        old->ShootedDown.Remove(this, &SpawnPoint::OnTargetGone);
    }
    _targetz = target;
    if (target) {
        target->WakedDown.Add(this, &SpawnPoint::OnTargetGone);
        target->ShootedDown.Add(this, &SpawnPoint::OnTargetGone);
    }
}

void SpawnPoint::OnTargetGone(::Target*) { SetTarget(nullptr); }

void SpawnPoint::OnDestroyed() { SetTarget(nullptr); }

::Target* SpawnPoint::InstantiateTarget() {
    ::Target* target = CreateTarget();
    // A null result leaves the point available for another try.
    SetTarget(target);
    if (target) {
        // Target::OnFirstFrame copies these values, so they have to be set right after creation.
        target->SetHaveHealth(_haveHealth);
        target->SetMaxHealth(Health);
    }
    return target;
}

void TimeOutTargetSpawnnerPoint::DeclareFields(engine::FieldSet<TimeOutTargetSpawnnerPoint>& f) {
    f.Inherit<SpawnPoint>();
    f.Add("TimeoutTarget", &TimeOutTargetSpawnnerPoint::TimeoutTarget);
}

::Target* TimeOutTargetSpawnnerPoint::CreateTarget() {
    engine::SceneObject* go =
        engine::Instantiate(TimeoutTarget, GetTransform().Position(), GetTransform().Rotation(), nullptr);
    auto* target = go ? go->GetComponent<::TimeoutTarget>() : nullptr;
    // An instance of the wrong kind would stay in the scene with nobody tracking it, so it is
    // destroyed before giving up.
    if (go && !target) {
        engine::Log::Error(Owner().Path() + ": TimeOutTargetSpawnnerPoint: template has no TimeoutTarget");
        GetWorld().Destroy(*go);
        return nullptr;
    }
    if (target) target->SetTimeOut(TimeOut);
    return target;
}

void MoveTargetSpawnnerPoint::DeclareFields(engine::FieldSet<MoveTargetSpawnnerPoint>& f) {
    f.Inherit<SpawnPoint>();
    f.Add("_moveTarget", &MoveTargetSpawnnerPoint::_moveTarget);
    f.Add("_startPoint", &MoveTargetSpawnnerPoint::_startPoint);
    f.Add("_endPoint", &MoveTargetSpawnnerPoint::_endPoint);
}

::Target* MoveTargetSpawnnerPoint::CreateTarget() {
    engine::SceneObject* start = _startPoint.Get();
    engine::SceneObject* end = _endPoint.Get();
    // Checked before anything is instantiated, so this failure leaves nothing to remove.
    if (!start || !end) {
        engine::Log::Error(Owner().Path() + ": MoveTargetSpawnnerPoint: _startPoint and _endPoint are required");
        return nullptr;
    }
    engine::SceneObject* go = engine::Instantiate(_moveTarget, start->GetTransform().Position(),
                                                  start->GetTransform().Rotation(), nullptr);
    auto* target = go ? go->GetComponent<::MoveTarget>() : nullptr;
    if (go && !target) {
        engine::Log::Error(Owner().Path() + ": MoveTargetSpawnnerPoint: template has no MoveTarget");
        GetWorld().Destroy(*go);
        return nullptr;
    }
    if (target) {
        target->StartPoint = start->GetTransform().Position();
        target->EndPoint = end->GetTransform().Position();
        target->SetSpeed(Speed);
    }
    return target;
}

// ---------------------------------------------------------------- manager

void TargetManagerScript::DeclareFields(engine::FieldSet<TargetManagerScript>& f) {
    f.Add("_maxTargetsAtATime", &TargetManagerScript::_maxTargetsAtATime);
    f.Add("_timeOutForTarget", &TargetManagerScript::_timeOutForTarget);
    f.Add("_speedOfTarget", &TargetManagerScript::_speedOfTarget);
    f.Add("_selectableProForMove", &TargetManagerScript::_selectableProForMove);
    f.Add("_targetHealth", &TargetManagerScript::_targetHealth);
    f.AddProperty("IsCreating", [](const TargetManagerScript& m) { return engine::Json(m.IsCreating()); });
    f.AddProperty("LiveTargets", [](const TargetManagerScript& m) { return engine::Json(m.LiveTargets()); });
}

void TargetManagerScript::OnCreated() { instance_ = this; }

void TargetManagerScript::OnDestroyed() {
    // Another manager may have taken the slot in its OnCreated; only the current holder may clear
    // it.
    if (instance_.Get() == this) instance_ = nullptr;
}

// Time-out, speed and health reach the spawn points only through Init, so for those a call after
// Init has no effect on the points. The maximum and the share of moving targets are read at each
// use and apply at once.
void TargetManagerScript::SetTargetSettings(const ::TargetSettings& s) {
    _maxTargetsAtATime = s.MaxTargetsAtATime();
    _timeOutForTarget = s.TimeOutForTarget();
    _speedOfTarget = s.SpeedOfTheTarget();
    _targetHealth = s.TargetHp();
    _selectableProForMove = s.SelectableProForMove();
}

void TargetManagerScript::Init() {
    if (initialized_) return;
    std::vector<SpawnPoint*> points;
    Owner().GetComponentsInChildren(points, true);
    for (SpawnPoint* p : points) {
        _spawnPoints.emplace_back(p);
        if (auto* m = dynamic_cast<MoveTargetSpawnnerPoint*>(p)) m->Speed = _speedOfTarget;
        if (auto* t = dynamic_cast<TimeOutTargetSpawnnerPoint*>(p)) t->TimeOut = _timeOutForTarget;
        // Points without health keep their own value, which their targets do not use for damage.
        if (p->HaveHealth()) p->Health = _targetHealth;
    }
    initialized_ = true;
}

// Handles to destroyed targets count as nothing. A target that is still falling counts, since it
// leaves the list only when its clip ends.
int TargetManagerScript::LiveTargets() const {
    int n = 0;
    for (const auto& t : _targets) n += t ? 1 : 0;
    return n;
}

// A draw that is not finite becomes 0 and the rest is clamped, because DrawInt's results are used
// as vector indices.
float TargetManagerScript::Draw() {
    const float r = random01 ? random01() : ShellRandom::Range(0.0f, 1.0f);
    return std::clamp(std::isfinite(r) ? r : 0.0f, 0.0f, 1.0f);
}

// Both ends are included. For 1 to 2, a draw of 0.4 gives 1 + floor(0.8) = 1 and 0.7 gives 1 +
// floor(1.4) = 2; a draw of exactly 1 would give 3, which the min brings back to 2.
int TargetManagerScript::DrawInt(int lo, int hi) {
    if (hi <= lo) return lo;
    const int n = lo + static_cast<int>(std::floor(Draw() * static_cast<float>(hi - lo + 1)));
    return std::min(n, hi);
}

void TargetManagerScript::StartCreating() {
    isCreating_ = true;
    // A moving target is allowed at the start only if others are already up.
    InstantiateTarget(1, LiveTargets() > 0);
}

void TargetManagerScript::StopCreating() { isCreating_ = false; }

void TargetManagerScript::InstantiateTarget(int count, bool allowMove) {
    if (!isCreating_) return;
    // A count of zero or less asks for a random one. With a maximum of 4 and one target live, room
    // is 3 and the draw is 1 or 2, so a place is left over; room of 1 or less gives 1.
    if (count <= 0) {
        const int room = _maxTargetsAtATime - LiveTargets();
        count = room <= 1 ? 1 : DrawInt(1, room - 1);
    }
    for (int i = 0; i < count; ++i) {
        // Chosen anew on each pass, since the point used in the pass before is now busy. Without a
        // free point the rest of the count is dropped.
        SpawnPoint* point = GetRandomSpawnPoint(allowMove);
        if (!point) return;
        if (::Target* target = point->InstantiateTarget()) AddTarget(target);
    }
}

SpawnPoint* TargetManagerScript::GetRandomSpawnPoint(bool includeMove) {
    std::vector<SpawnPoint*> timeOut, move;
    for (const auto& h : _spawnPoints) {
        SpawnPoint* p = h.Get();
        if (!p || !p->Available()) continue;
        if (dynamic_cast<TimeOutTargetSpawnnerPoint*>(p)) timeOut.push_back(p);
        else if (dynamic_cast<MoveTargetSpawnnerPoint*>(p)) move.push_back(p);
    }
    if (includeMove) {
        const float r = Draw();
        // With a share of 0.3, a draw of 0.2 picks a moving point and 0.5 does not. If no moving
        // point is free, the choice falls through to the time-out points; there is no fallback the
        // other way, so null can be returned while moving points are free.
        if (r <= _selectableProForMove && !move.empty())
            return move[static_cast<std::size_t>(DrawInt(0, static_cast<int>(move.size()) - 1))];
    }
    if (timeOut.empty()) return nullptr;
    return timeOut[static_cast<std::size_t>(DrawInt(0, static_cast<int>(timeOut.size()) - 1))];
}

void TargetManagerScript::AddTarget(::Target* target) {
    if (!target) return;
    target->WakedDown.Add(this, &TargetManagerScript::OnTargetFinished);
    target->ShootedDown.Add(this, &TargetManagerScript::OnTargetFinished);
    target->Damaged.Add(this, &TargetManagerScript::OnTargetDamaged);
    target->Died.Add(this, &TargetManagerScript::OnTargetDied);
    _targets.emplace_back(target);
}

void TargetManagerScript::OnTargetFinished(::Target* target) {
    // The finished target must go before the count below, or it would lower the chance of its own
    // replacement. Empty handles are swept out as well.
    std::erase_if(_targets, [target](const engine::Handle<::Target>& h) { return !h || h.Get() == target; });
    const int live = LiveTargets();
    if (live > 0 && _maxTargetsAtATime > 0) {
        // With a maximum of 3, one live target gives a chance of 2/3 and two give 1/3. With none
        // live the draw is skipped and a replacement is always scheduled.
        const float chance = static_cast<float>(_maxTargetsAtATime - live) / static_cast<float>(_maxTargetsAtATime);
        if (Draw() > chance) return;
    }
    InstantiateTargetWithDelay(0.5f);
}

void TargetManagerScript::InstantiateTargetWithDelay(float delay) {
    const engine::Handle<TargetManagerScript> self(this);
    const double due = GetWorld().GetTime().time + delay;
    // The call may outlive the manager, so it holds a handle: once that is empty the condition is
    // met at once and the action does nothing.
    LateCall::Create(&Owner())->Call([self, due] { return !self || self->GetWorld().GetTime().time - due > 0.0; },
                                     [self] {
                                         // The negative count makes the number be drawn when the
                                         // delay is over, from the targets live at that time.
                                         if (self) self->InstantiateTarget(-1, true);
                                     });
}
