// BulletProviderHolder: names the cartridge supply a gun feeds from. The gun hands it to
// its bolt carrier. MagazineHolder derives from it for guns with a detachable magazine.
//
// Designer field: "_bulletProvider" (a BulletProvider component).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/gun/BulletProvider.h"

class BulletProviderHolder : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<BulletProviderHolder>& f);

    // The supply, or nullptr when none is set (or it is gone).
    virtual IBulletProvider* bulletProvider() const { return _bulletProvider.Get(); }
    void SetBulletProvider(BulletProvider* provider) { _bulletProvider = provider; }

protected:
    engine::Handle<BulletProvider> _bulletProvider;
};
