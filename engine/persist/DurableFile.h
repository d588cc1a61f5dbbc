// Whole-file reads and crash-safe whole-file writes.
//
// WriteFileDurably never leaves a half-written file behind: the bytes go to a temporary
// file in the same folder, which is flushed to the device, renamed over the target and
// followed by a sync of the folder so the rename itself survives a power cut. A process
// killed at any moment leaves either the old file or the new one. When any step fails the
// temporary file is removed, the old file is untouched, and PersistError says which step
// failed on which file and why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A persistent-data read or write that failed; the message names the file and the cause.
class PersistError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the content of `path` with `bytes` atomically and durably (see above).
void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);

// The temporary file WriteFileDurably uses for `path` (a leftover of a killed write is
// overwritten by the next write and is never read).
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

enum class ReadStatus { Ok, Missing, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes; // the whole file when status is Ok
    std::string error; // why, when status is Failed
};

// Reads the whole file; a missing file is not an error of its own kind but a status. A file
// of more than `maxBytes` is not read: Failed, with an error that gives its size and the limit.
FileRead ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes = UINTMAX_MAX);

} // namespace engine
