/*
 * Flies a camera position along a route around a gun and, separately, cross-fades a list of
 * pictures. The route is one found on the gun or one built from the box of its meshes; Call copies
 * its speed and world positions and starts Flight, which awaits an approach, the route and a
 * return in turn. The legs move no object themselves but hand positions to OnFollow frame by
 * frame. The slideshow shares no state with the flight: a timer in OnFrame starts a pair of Fade
 * routines that run side by side.
 */
#include "game/workshop/AutoInspector.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/anim/CurveField.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/host/Trace.h"
#include "engine/ui/UiImage.h"
#include "game/shell/ShellRandom.h"
#include "game/workshop/GunFraming.h"

// ---------------------------------------------------------------- AutoInspectPoints

void AutoInspectPoints::DeclareFields(engine::FieldSet<AutoInspectPoints>& f) {
    f.AddCustom("_speed", [](AutoInspectPoints& self, const engine::Json& j, engine::FieldReader& r) {
        float v = 0.0f;
        if (!engine::FieldTraits<float>::Read(j, v, r)) return false;
        // The negated test refuses NaN as well as 0 and negative values. SetSpeed has no such
        // check.
        if (!(v > 0.0f)) {
            r.Error("must be above 0 units per second, got " + j.dump());
            return false;
        }
        self._speed = v;
        return true;
    });
    f.Add("inspectPointTransforms", &AutoInspectPoints::inspectPointTransforms);
    f.AddProperty("PointCount", [](const AutoInspectPoints& p) { return engine::Json(p.PointCount()); });
}

// Points whose transform is gone are skipped, so the result can be shorter than PointCount() and
// even empty.
std::vector<glm::vec3> AutoInspectPoints::inspectPoints() const {
    std::vector<glm::vec3> points;
    points.reserve(inspectPointTransforms.size());
    for (const auto& t : inspectPointTransforms)
        if (const engine::Transform* transform = t.Get()) points.push_back(transform->Position());
    return points;
}

void AutoInspectPoints::SetPoints(std::vector<engine::Transform*> points) {
    inspectPointTransforms.clear();
    for (engine::Transform* p : points) inspectPointTransforms.emplace_back(p);
}

// A component without points counts as absent, so an unfilled one on the gun does not stop the
// search from going on to the children and then to a built route.
AutoInspectPoints& AutoInspectPoints::RouteAround(engine::SceneObject& gunRoot) {
    if (auto* own = gunRoot.GetComponent<AutoInspectPoints>(); own && own->PointCount() > 0) return *own;
    std::vector<AutoInspectPoints*> found;
    gunRoot.GetComponentsInChildren(found);
    for (AutoInspectPoints* p : found)
        if (p->PointCount() > 0) return *p;

    const engine::Bounds box = GunFraming::MeshBounds(gunRoot.GetTransform());
    const glm::vec3 c = box.center;
    const glm::vec3 size = box.Size();
    // Far enough that the longest side stays in a 50-degree view from any point of the loop.
    const float reach = std::max({size.x, size.y, size.z, 0.2f});
    // A gun 0.9 long gives r = 0.9 * 1.1 + 0.1 = 1.09; the 0.2 floor in reach keeps r at 0.32 or
    // more.
    const float r = reach * 1.1f + 0.1f;
    const float h = std::max(size.y, 0.1f);
    // Round the gun: right front, high right, over the top, left side, muzzle end, low right rear.
    const glm::vec3 offsets[] = {
        {0.55f * r, 0.35f * h, -0.85f * r}, {0.0f, 1.6f * h + 0.3f * r, -0.7f * r}, {-0.6f * r, 1.2f * h + 0.4f * r, 0.0f},
        {0.0f, 0.5f * h, 0.95f * r},        {0.75f * r, 0.2f * h, 0.55f * r},        {0.85f * r, -0.2f * h, -0.45f * r},
    };
    engine::World& world = gunRoot.GetWorld();
    // Parented to the gun, so the child search above finds this route on a later call and returns
    // it instead of building another.
    engine::SceneObject& routeObject = world.CreateObject("InspectRoute", &gunRoot);
    routeObject.SetTransient(true); // the camera's helper, not part of the build
    auto* route = routeObject.AddComponent<AutoInspectPoints>();
    std::vector<engine::Transform*> points;
    int i = 0;
    for (const glm::vec3& offset : offsets) {
        engine::SceneObject& point = world.CreateObject("Point" + std::to_string(i++), &routeObject);
        point.GetTransform().SetPosition(c + offset);
        points.push_back(&point.GetTransform());
    }
    route->SetPoints(std::move(points));
    // Speed grows with the loop, which keeps the lap time of large guns similar: r = 1.09 gives
    // 0.872 units per second. Below r = 0.5 the floor of 0.4 applies.
    route->SetSpeed(std::max(0.4f, r * 0.8f));
    return *route;
}

// ---------------------------------------------------------------- AutoInspector

void AutoInspector::DeclareFields(engine::FieldSet<AutoInspector>& f) {
    f.Add("beforeInspectCurve", &AutoInspector::beforeInspectCurve);
    f.Add("inspectCurve", &AutoInspector::inspectCurve);
    f.Add("afterInspectCurve", &AutoInspector::afterInspectCurve);
    f.AddProperty("flying", [](const AutoInspector& a) { return engine::Json(a.flying_); });
}

AutoInspector* AutoInspector::Create() {
    const engine::TemplateRef ref{"AutoInspectorPref"};
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    if (!library || !library->HasTemplate(ref.name)) {
        engine::Log::Error("AutoInspector: no template \"AutoInspectorPref\"");
        return nullptr;
    }
    engine::SceneObject* object = engine::Instantiate(ref);
    auto* inspector = object ? object->GetComponent<AutoInspector>() : nullptr;
    // Covers a failed instantiation and a template without the component; in the second case the
    // new object is destroyed so that it does not stay in the world.
    if (!inspector) {
        engine::Log::Error("AutoInspector: \"AutoInspectorPref\" has no AutoInspector");
        if (object) engine::World::Current()->Destroy(*object);
    }
    return inspector;
}

void AutoInspector::Call(const glm::vec3& startPos, const glm::vec3& endPos, AutoInspectPoints* autoInspectPoints,
                         OnFollow onFollow, std::function<void()> onFinished) {
    autoInspectPoints_ = autoInspectPoints;
    speed_ = autoInspectPoints ? autoInspectPoints->speed() : 1.0f;
    std::vector<glm::vec3> points = autoInspectPoints ? autoInspectPoints->inspectPoints() : std::vector<glm::vec3>{};
    if (points.empty()) points.push_back(endPos); // a route without points: straight back home
    flying_ = true;
    StartRoutine(Flight(startPos, endPos, std::move(points), std::move(onFollow), std::move(onFinished)));
}

// Arguments come by value because the coroutine outlives Call. The legs can then borrow points and
// onFollow by reference, since this frame stays alive while it awaits them. points must not be
// empty, which Call ensures.
engine::Task AutoInspector::Flight(glm::vec3 startPos, glm::vec3 endPos, std::vector<glm::vec3> points,
                                   OnFollow onFollow, std::function<void()> onFinished) {
    const auto legDone = [&points](const char* leg) {
        engine::Trace::EmitWith("autoInspectLeg", [&](auto& j) {
            j["leg"] = leg;
            j["points"] = points.size();
        });
    };
    co_await StraightLeg(startPos, points.front(), beforeInspectCurve, onFollow);
    legDone("before");
    co_await RouteLeg(points, inspectCurve, onFollow);
    legDone("route");
    co_await StraightLeg(points.back(), endPos, afterInspectCurve, onFollow);
    legDone("after");
    // Cleared first, so flying() is already false inside onFinished. Destruction comes last
    // because it takes this component with it; callers must not keep using the inspector
    // afterwards.
    flying_ = false;
    if (onFinished) onFinished();
    GetWorld().Destroy(Owner());
}

// The curve gives a speed factor for the current progress n, not a position. With a factor of 1,
// speed 2 and a frame of 0.02 s, a step is 0.04 units; on a leg of length 4 the stepping ends at
// about s = 3.8 and the final call covers the rest. The factor has to be above 0 along the way,
// since nothing else advances n.
engine::Task AutoInspector::StraightLeg(glm::vec3 a, glm::vec3 b, const engine::Curve& curve,
                                        const OnFollow& onFollow) {
    const float d = glm::length(b - a);
    const glm::vec3 direction = d > 0.0f ? (b - a) / d : glm::vec3(0.0f);
    float s = 0.0f;
    float n = d > 0.0f ? 0.0f : 1.0f; // a leg of length 0 has nothing to step
    if (n < 0.95f) {
        while (n < 0.95f) {
            const float step = std::max(0.0f, curve.Evaluate(n) * speed_ * GetWorld().GetTime().deltaTime);
            s = std::min(d, s + step);
            n = s / d;
            if (onFollow) onFollow(a + direction * s);
            co_await engine::NextFrame();
        }
    } else {
        if (onFollow) onFollow(a);
        co_await engine::NextFrame();
    }
    if (onFollow) onFollow(b);
}

// Uses distance along the path, so the speed does not depend on how the points are spaced. c holds
// the distance from the first point to each point: with c = {0, 1, 3}, s = 1.5 lies in the second
// segment, so k = 1, segment = 2 and t = 0.25.
engine::Task AutoInspector::RouteLeg(const std::vector<glm::vec3>& points, const engine::Curve& curve,
                                     const OnFollow& onFollow) {
    std::vector<float> c(points.size(), 0.0f);
    for (std::size_t i = 1; i < points.size(); ++i) c[i] = c[i - 1] + glm::length(points[i] - points[i - 1]);
    const float total = c.back();
    float s = 0.0f;
    std::size_t k = 0;
    while (true) {
        // Must come before the division by total and the use of k + 1. A single point or
        // coinciding points give total = 0 and leave here, so the code below has at least two
        // points.
        if (std::abs(total - s) <= 0.01f) {
            if (onFollow) onFollow(points.back());
            co_return;
        }
        const float step = std::max(0.0f, curve.Evaluate(s / total) * speed_ * GetWorld().GetTime().deltaTime);
        // A long frame may cross several segments, so k advances in a loop. It stops at the last
        // but one point, which keeps k + 1 a valid index.
        s = std::min(total, s + step);
        while (k + 2 < points.size() && s > c[k + 1]) ++k;
        const float segment = c[k + 1] - c[k];
        const float t = segment > 0.0f ? (s - c[k]) / segment : 1.0f;
        if (onFollow) onFollow(points[k] + (points[k + 1] - points[k]) * t);
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------- PreviewScript

void PreviewScript::DeclareFields(engine::FieldSet<PreviewScript>& f) {
    f.Add("guns", &PreviewScript::guns);
    f.Add("minTimeBetweenClicks", &PreviewScript::minTimeBetweenClicks);
    f.AddProperty("currentGun", [](const PreviewScript& p) { return engine::Json(p.currentGun_); });
}

void PreviewScript::OnFirstFrame() {
    // Any picture may come first; with no pictures there is nothing to show.
    currentGun_ = guns.empty() ? 0 : ShellRandom::Range(0, static_cast<int>(guns.size()) - 1);
}

// Changes picture on the first frame past minTimeBetweenClicks and wraps to index 0 after the last
// one.
void PreviewScript::OnFrame() {
    if (guns.empty()) return;
    lastClickedTime += GetWorld().GetTime().deltaTime;
    if (!(lastClickedTime > minTimeBetweenClicks)) return;
    lastClickedTime = 0.0f;
    const int count = static_cast<int>(guns.size());
    if (currentGun_ < count - 1) {
        FadeIn(guns[currentGun_ + 1].Get());
        FadeOut(guns[currentGun_].Get());
        ++currentGun_;
    } else {
        currentGun_ = 0;
        FadeOut(guns[count - 1].Get());
        FadeIn(guns[0].Get());
    }
}

void PreviewScript::FadeIn(engine::SceneObject* picture) {
    if (!picture) return;
    // An earlier fade-out may have switched this object off, so it is activated before its alpha
    // rises.
    picture->SetActive(true);
    StartRoutine(Fade(picture, 0.0f, 1.0f, false));
}

void PreviewScript::FadeOut(engine::SceneObject* picture) {
    if (!picture) return;
    StartRoutine(Fade(picture, 1.0f, 0.0f, true));
}

// Opacity changes linearly over one second: after 0.25 s a fade-in is at 0.25 and a fade-out at
// 0.75. The picture is looked up through its handle after each wait, because it may be destroyed
// between frames; the fade then ends quietly. The colour is written as white, replacing any tint
// on the image.
engine::Task PreviewScript::Fade(engine::Handle<engine::SceneObject> picture, float from, float to,
                                 bool deactivateAtEnd) {
    float i = 0.0f;
    while (true) {
        i += GetWorld().GetTime().deltaTime / 1.0f;
        engine::SceneObject* object = picture.Get();
        if (!object) co_return;
        if (auto* image = object->GetComponent<engine::UiImage>())
            image->SetColor(engine::Color{1.0f, 1.0f, 1.0f, from + (to - from) * std::min(i, 1.0f)});
        if (i >= 1.0f) break;
        co_await engine::NextFrame();
    }
    if (deactivateAtEnd)
        if (engine::SceneObject* object = picture.Get()) object->SetActive(false);
}
