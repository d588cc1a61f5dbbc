// Singleton<T>: the base of managers that exist once for the whole run (ads, analytics, the
// game manager).
//
// The first T to be created becomes Instance(): its root object is kept across scene loads
// and its OnSceneChanged hears every scene load from then on. A T created while another is
// the instance destroys its whole scene object (at the end of the frame), so a scene that
// carries its own copy of a manager keeps the first one. Instance() reads empty once the
// instance is destroyed.
//
//   class GameManager : public Singleton<GameManager> { ... };
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

template <typename T>
class Singleton : public engine::Component {
public:
    // The live instance, or nullptr before the first one is created (or after it is destroyed).
    static T* Instance() { return instance_.Get(); }

protected:
    // Subclasses that override it call Singleton<T>::OnCreated() first.
    void OnCreated() override {
        T* self = static_cast<T*>(this);
        if (!instance_) {
            instance_ = self;
            GetWorld().KeepAcrossLoads(Owner().Root());
            engine::World::SceneLoaded.Add(this, &Singleton::HandleSceneLoaded);
            subscribed_ = true;
        } else if (instance_.Get() != self) {
            GetWorld().Destroy(Owner());
        }
    }
    // Called after every scene load while this is the instance.
    virtual void OnSceneChanged(const engine::SceneInfo& /*scene*/, engine::LoadSceneMode /*mode*/) {}

    void OnDestroyed() override { Unsubscribe(); }

public:
    ~Singleton() override { Unsubscribe(); }

private:
    void HandleSceneLoaded(const engine::SceneInfo& scene, engine::LoadSceneMode mode) { OnSceneChanged(scene, mode); }
    void Unsubscribe() {
        if (!subscribed_) return;
        engine::World::SceneLoaded.Remove(this, &Singleton::HandleSceneLoaded);
        subscribed_ = false;
    }

    inline static engine::Handle<T> instance_;
    bool subscribed_ = false;
};
