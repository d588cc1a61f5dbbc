/*
 * Returns the BOLTWORKS_SOURCE_DIR environment variable when it is set, else the path compiled in.
 */
#include "support/SourceDir.h"

#include <cstdlib>

namespace testing_support {

std::filesystem::path SourceDir() {
    if (const char* env = std::getenv("BOLTWORKS_SOURCE_DIR")) return env;
    return BOLTWORKS_SOURCE_DIR;
}

} // namespace testing_support
