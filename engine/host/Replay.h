// Replay: a scripted session — fingers, keys, waits, probes, time scales and designer-field
// sets — played into a world frame by frame. The format is in docs/replay.md. A script is
// refused before its first frame when reading or checking it against the loaded scene finds
// a mistake. The frame step is fixed by the host, so the same replay gives the same trace.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/data/LoadReport.h"

namespace engine {

class Component;
class SceneObject;
class World;

// Where the replay's fingers and keys go (the input module's scripted source).
class IReplayInput {
public:
    virtual ~IReplayInput() = default;
    virtual void FingerDown(int finger, glm::vec2 screen) = 0;
    virtual void FingerMove(int finger, glm::vec2 screen) = 0;
    virtual void FingerUp(int finger) = 0;
    virtual void Key(const std::string& key, bool down) = 0;
};

class Replay {
public:
    // The bounds of a script's numbers (docs/replay.md lists them with the steps).
    static constexpr long long kMaxFrames = 1000000; // wait, frames, screenshotFrame
    static constexpr double kMaxWaitSeconds = 3600.0;
    static constexpr double kMinFrameStep = 0.001, kMaxFrameStep = 0.1; // the desktop host caps a frame at 0.1 s
    static constexpr long long kMaxScreen = 16384;                      // pixels, each way
    static constexpr double kMaxPixels = 100000.0;                      // |x| and |y| of a point or offset
    static constexpr double kMaxTimeScale = 100.0;
    static constexpr std::size_t kMaxText = 1000; // bytes of a text step

    // Parses a script; problems are reported with the file and the step ("steps[3].move").
    static std::unique_ptr<Replay> Load(const std::string& path, LoadReport& report);
    // The same from a script's text; `file` names it in messages.
    static std::unique_ptr<Replay> ParseText(const std::string& text, const std::string& file, LoadReport& report);
    static std::unique_ptr<Replay> Parse(const nlohmann::json& script, const std::string& file, LoadReport& report);

    // Checks every step's targets against the scene loaded in `world` (objects, components and
    // properties); problems go to `report` like parse problems. BeforeFrame checks first if this
    // has not been called.
    bool Check(World& world, LoadReport& report);

    // Feeds this frame's input (call before World::Step). Returns false once the script has ended,
    // or when a target cannot be found while playing: then Failures() says which and where.
    bool BeforeFrame(World& world, IReplayInput& input);
    const LoadReport& Failures() const { return failures_; }
    bool Finished() const { return next_ >= steps_.size() && waitFrames_ == 0 && moveFrames_ == 0; }
    float FrameStep() const { return frameStep_; }
    glm::ivec2 ScreenSize() const { return screen_; }

private:
    struct Step {
        enum Kind { Wait, WaitSeconds, Down, Move, Up, Key, KeyDown, KeyUp, Text, Probe, TimeScale, Set, Scene, WaitScene } kind = Wait;
        int finger = 0;
        int frames = 1;
        double number = 0;     // waitSeconds: seconds; timeScale: the scale
        glm::vec2 point{0};    // a screen point, or the offset from `object`'s screen point
        std::string object;    // a named object: projected through the main camera, probed or set
        bool ui = false;       // a point on `object` as a UI element: its rectangle's centre
        bool later = false;    // `object` is made while playing: found when the step runs, not checked before
        std::string component; // probe, set
        std::string property;  // probe: the property; set: the field
        nlohmann::json value;  // set
        std::string key;       // key steps: the key; text: the typed text; scene and waitScene steps: the scene's name
        std::string label;  // "steps[3]" for messages
        std::string action; // "move"
        std::string Where() const { return label + "." + action; }
    };
    using Bad = std::function<void(const std::string& where, const std::string& message)>;
    static bool ParseStep(const nlohmann::json& j, Step& step, const Bad& bad);
    static bool ReadPoint(const nlohmann::json& v, Step& step);
    // The step's object (and, given `component`, its component of the step's type); nullptr with `error` set.
    static SceneObject* FindTarget(World& world, const Step& step, Component** component, std::string& error);
    static bool ResolvePoint(World& world, const Step& step, glm::vec2& out, std::string& error);
    static bool ReadProbe(World& world, const Step& step, nlohmann::json& value, std::string& error);
    bool RunProbe(World& world, const Step& step);
    // The component a set step writes, once its field is known to be writable; nullptr with `error` set.
    static Component* FindSetTarget(World& world, const Step& step, std::string& error);
    // Writes the step's value into `component` as a scene file would; problems go to `report`.
    bool ApplySet(World& world, const Step& step, Component& component, LoadReport& report) const;
    void CheckSet(World& world, const Step& step, LoadReport& report) const;
    // Records why the script stops at `step` and ends it; returns false.
    bool Fail(const Step& step, const std::string& error);

    std::string file_;
    bool checked_ = false;
    LoadReport failures_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    float frameStep_ = 1.0f / 30.0f;
    glm::ivec2 screen_{1280, 720};
    int waitFrames_ = 0;
    double waitUntil_ = -1.0;
    std::string waitScene_; // a waitScene in progress: the scene waited for
    long long waitedFrames_ = 0;
    // A move in progress: interpolated from `moveFrom_` to `moveTo_` over the remaining frames.
    int moveFrames_ = 0;
    int moveTotal_ = 0;
    int moveFinger_ = 0;
    glm::vec2 moveFrom_{0}, moveTo_{0};
    std::vector<std::string> pressedKeys_;
    glm::vec2 fingers_[10]{};
};

} // namespace engine

namespace engine {

class ScriptedInputSource;

// Feeds a replay's fingers and keys into the input module's scripted source.
class ScriptedReplayInput final : public IReplayInput {
public:
    explicit ScriptedReplayInput(ScriptedInputSource& source) : source_(source) {}
    void FingerDown(int finger, glm::vec2 screen) override;
    void FingerMove(int finger, glm::vec2 screen) override;
    void FingerUp(int finger) override;
    void Key(const std::string& key, bool down) override;

private:
    ScriptedInputSource& source_;
};

} // namespace engine
