// LentProvider: the scripted provider (AutoInteractionProvider.h) a gun lent one of its parts
// for a simulation button's operation. It is dropped when replaced, when the part is handed back,
// and when the gun goes. A light header: the provider type may be incomplete where it is named.
#pragma once

#include "engine/core/Object.h"

template <typename T>
class LentProvider {
public:
    T* Get() const { return provider_.Get(); }
    // Drops the provider lent before and keeps `provider`.
    void Lend(T* provider) {
        Drop();
        provider_ = provider;
    }
    void Drop() {
        if (T* p = provider_.Get()) p->Drop();
        provider_.Reset();
    }

private:
    engine::Handle<T> provider_;
};
