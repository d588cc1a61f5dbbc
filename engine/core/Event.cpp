#include "engine/core/Event.h"

#include "engine/core/Log.h"

namespace engine::detail {

void LogHandlerException(const char* what) {
    Log::Error(std::string("exception in event handler: ") + what);
}

std::vector<void*>& EventScratch() {
    static std::vector<void*> scratch = [] {
        std::vector<void*> v;
        v.reserve(256);
        return v;
    }();
    return scratch;
}

} // namespace engine::detail
