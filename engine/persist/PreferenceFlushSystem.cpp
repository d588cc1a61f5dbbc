#include "engine/persist/PreferenceFlushSystem.h"

#include "engine/persist/PreferenceStore.h"

namespace engine {

void PreferenceFlushSystem::Flush() {
    // A store nobody opened has nothing to write; a failed write stays pending for the next try.
    if (PreferenceStore* prefs = PreferenceStore::CurrentIfOpen()) prefs->TryFlush();
}

} // namespace engine
