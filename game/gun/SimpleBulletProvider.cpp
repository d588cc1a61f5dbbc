/*
 * Adds the limit for one reload to the base provider's designer fields, read as a count.
 */
#include "game/gun/SimpleBulletProvider.h"

#include "engine/data/Fields.h"

void SimpleBulletProvider::DeclareFields(engine::FieldSet<SimpleBulletProvider>& f) {
    f.Inherit<BulletProvider>();
    f.AddCustom("_maxReloadableBullet",
                [](SimpleBulletProvider& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadCount(j, self._maxReloadableBullet, r);
                });
}
