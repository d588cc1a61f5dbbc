#pragma once

#include <filesystem>

namespace testing_support {

// The checkout's root, for tests that read the shipped data/ folder.
std::filesystem::path SourceDir();

} // namespace testing_support
