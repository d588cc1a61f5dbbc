/*
 * Lets the Event template report handler exceptions without including the logger.
 */
#include "engine/core/Event.h"

#include "engine/core/Log.h"

namespace engine::detail {

void LogHandlerException(const char* what) {
    Log::Error(std::string("exception in event handler: ") + what);
}

} // namespace engine::detail
