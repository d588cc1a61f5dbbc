// A component that records every lifecycle call into a shared list, as "name:Call".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace testing_support {

// Recorders keep a reference to this, so it must outlive them; a component destroyed with its
// world still adds to it.
struct CallLog {
    std::vector<std::string> calls;
    void Add(const std::string& who, const char* what) { calls.push_back(who + ":" + what); }
    std::vector<std::string> Take() {
        auto out = std::move(calls);
        // A moved-from vector has unspecified contents, so clear makes sure the next Take starts
        // from nothing.
        calls.clear();
        return out;
    }
};

class Recorder : public engine::Component {
public:
    Recorder(CallLog& log, std::string name, bool withFrame = true) : log_(log), name_(std::move(name)), withFrame_(withFrame) {}
    std::function<void()> onFrame;
    std::function<void()> onCreated;
    std::function<void()> onFirstFrame;

protected:
    void OnCreated() override {
        log_.Add(name_, "Created");
        if (onCreated) onCreated();
    }
    void OnEnabled() override { log_.Add(name_, "Enabled"); }
    void OnDisabled() override { log_.Add(name_, "Disabled"); }
    void OnFirstFrame() override {
        log_.Add(name_, "FirstFrame");
        if (onFirstFrame) onFirstFrame();
    }
    void OnFrame() override {
        // Without the frame option the call goes to the base hook, nothing is logged and onFrame
        // does not run.
        if (!withFrame_) return Component::OnFrame();
        // Logged before the callback, so calls the callback causes come after this entry, and an
        // exception can't lose it.
        log_.Add(name_, "Frame");
        if (onFrame) onFrame();
    }
    void OnDestroyed() override { log_.Add(name_, "Destroyed"); }

private:
    CallLog& log_;
    std::string name_;
    bool withFrame_;
};

} // namespace testing_support
