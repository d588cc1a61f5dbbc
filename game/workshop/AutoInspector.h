// The automatic inspection: the camera flies from where it is to the first point of the gun's
// route, along the route, and from its last point back to its base position, each leg with
// its own speed profile (a curve of progress 0..1).
//
//   AutoInspectPoints  the route carried by a gun: `_speed` (units per second) and
//                      `inspectPointTransforms`, read as world positions when a flight starts.
//                      A gun without one gets a route made around its meshes (RouteAround).
//   AutoInspector      one flight, made from the "AutoInspectorPref" template; it reports
//                      each new position through OnFollow, then calls OnFinished and
//                      destroys itself.
//   PreviewScript      a slideshow that cross-fades a list of pictures every few seconds.
//
// Straight legs stop stepping at 95 % of their length and jump to the end; the route leg ends
// within 0.01 of its length on the last point exactly.
//
// Designer fields: AutoInspectPoints "_speed" (> 0), "inspectPointTransforms"; AutoInspector
// "beforeInspectCurve", "inspectCurve", "afterInspectCurve"; PreviewScript "guns" (objects
// with a UiImage), "minTimeBetweenClicks".
#pragma once

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/anim/Curve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

namespace engine {
class Transform;
class SceneObject;
} // namespace engine

class AutoInspectPoints : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<AutoInspectPoints>& f);

    float speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    std::vector<glm::vec3> inspectPoints() const;
    void SetPoints(std::vector<engine::Transform*> points);
    std::size_t PointCount() const { return inspectPointTransforms.size(); }

    // The route on `gunRoot` (its own, or one on its children), or else a new one made around
    // the box of its meshes: a loop past the right front, over the top, round the left side and
    // the muzzle and back, at a distance that keeps the whole gun in view.
    static AutoInspectPoints& RouteAround(engine::SceneObject& gunRoot);

private:
    float _speed = 1.0f;
    std::vector<engine::Handle<engine::Transform>> inspectPointTransforms;
};

class AutoInspector : public engine::Component {
public:
    using OnFollow = std::function<void(const glm::vec3&)>;
    static void DeclareFields(engine::FieldSet<AutoInspector>& f);

    // A new inspector from "AutoInspectorPref" (nullptr, with an error, when it cannot be built).
    static AutoInspector* Create();
    void Call(const glm::vec3& startPos, const glm::vec3& endPos, AutoInspectPoints* autoInspectPoints,
              OnFollow onFollow, std::function<void()> onFinished);
    float speed() const { return speed_; }
    bool flying() const { return flying_; }

    engine::Curve beforeInspectCurve, inspectCurve, afterInspectCurve;

private:
    engine::Task Flight(glm::vec3 startPos, glm::vec3 endPos, std::vector<glm::vec3> points, OnFollow onFollow,
                        std::function<void()> onFinished);
    engine::Task StraightLeg(glm::vec3 a, glm::vec3 b, const engine::Curve& curve, const OnFollow& onFollow);
    engine::Task RouteLeg(const std::vector<glm::vec3>& points, const engine::Curve& curve, const OnFollow& onFollow);

    engine::Handle<AutoInspectPoints> autoInspectPoints_;
    float speed_ = 1.0f;
    bool flying_ = false;
};

class PreviewScript : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<PreviewScript>& f);

    int currentGun() const { return currentGun_; }
    std::size_t PictureCount() const { return guns.size(); }
    // Designer setter for code-built slideshows (tests, tools).
    void SetPictures(std::vector<engine::SceneObject*> pictures) {
        guns.assign(pictures.begin(), pictures.end());
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void FadeIn(engine::SceneObject* picture);
    void FadeOut(engine::SceneObject* picture);
    engine::Task Fade(engine::Handle<engine::SceneObject> picture, float from, float to, bool deactivateAtEnd);

    std::vector<engine::Handle<engine::SceneObject>> guns;
    float minTimeBetweenClicks = 2.0f;
    int currentGun_ = 0;
    float lastClickedTime = 0.0f;
};
