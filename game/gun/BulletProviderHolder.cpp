/*
 * Binds the holder's supply reference to its designer field.
 */
#include "game/gun/BulletProviderHolder.h"

#include "engine/data/Fields.h"

void BulletProviderHolder::DeclareFields(engine::FieldSet<BulletProviderHolder>& f) {
    f.Add("_bulletProvider", &BulletProviderHolder::_bulletProvider);
}
