// Fuzz harnesses: each feeds one input to one parser of outside input through its public API.
//
//   BW_FUZZ_TARGET(clip) { ParseClip(AsText(data, size), ...); return 0; }
//
// Every harness registers itself by name. In the asan preset each one gets an executable of
// its own, fuzz_<name>, whose libFuzzer entry point calls it (LibFuzzerEntry.cpp); with the
// tests on, one plain executable, fuzz_regressions, also replays the committed inputs of
// fuzz/regressions/<name>/ through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fuzzing {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);
bool Register(const char* name, Entry entry);
Entry Find(std::string_view name);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The checkout's shipped data/ folder.
std::filesystem::path ShippedData();
// A folder of this process under the system's temporary folder, removed at exit. The first
// call also points the persistent-data folder there, so no harness touches the user's saves.
const std::filesystem::path& Scratch();
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
// Drops the engine's log lines: a harness reports through crashes, not text.
void QuietLog();
// A data folder in Scratch()/name whose entries are links to the shipped data/, except
// those named in `own`, which the harness makes itself (never write through a link).
std::filesystem::path DataFolderLinkingShipped(const std::string& name, std::initializer_list<const char*> own);

} // namespace fuzzing

// Defines the harness `name` and registers it.
#define BW_FUZZ_TARGET(name)                                                                                \
    static int FuzzEntry_##name(const std::uint8_t* data, std::size_t size);                                \
    [[maybe_unused]] static const bool fuzzRegistered_##name = fuzzing::Register(#name, &FuzzEntry_##name); \
    static int FuzzEntry_##name(const std::uint8_t* data, std::size_t size)
