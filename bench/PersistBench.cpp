// Cost of crash safety: one durable rewrite of a full key-value data file (10 000 lines),
// against a bare write + fsync of the same bytes over the old file (which a kill can cut).
#include "engine/persist/DurableFile.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/KeyValueFileStore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

struct BenchFolder {
    std::filesystem::path path;
    BenchFolder() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("bw-persist-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

constexpr int kLines = 10000;

std::string FileBytes() {
    std::string bytes;
    for (int i = 0; i < kLines; ++i)
        bytes += KeyValue{"locked_Gun/Part/Item" + std::to_string(i), std::to_string(i % 2)}.ToJson() + "\n";
    return bytes;
}

// The store's real path: one key changes and its whole file is rewritten crash-safely.
void BM_StoreDurableRewrite10kLines(benchmark::State& state) {
    BenchFolder dir;
    engine::PreferenceStore prefs(dir.path / engine::PreferenceStore::kFileName);
    const auto file = dir.path / "data_0_file.json";
    engine::WriteFileDurably(file, FileBytes());
    prefs.SetString("file_path", FilePaths{{file.string()}}.ToJson());
    KeyValueFileStore store;
    store.Init(dir.path, prefs);
    if (store.Snapshot().size() != kLines) state.SkipWithError("the prepared file did not load");
    int n = 0;
    for (auto _ : state) store.SetString("locked_Gun/Part/Item5000", std::to_string(++n % 2));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_StoreDurableRewrite10kLines)->Unit(benchmark::kMicrosecond);

// WriteFileDurably alone: temporary file, fsync, rename, fsync of the folder.
void BM_DurableWrite10kLines(benchmark::State& state) {
    BenchFolder dir;
    const std::string bytes = FileBytes();
    const auto file = dir.path / "data_0_file.json";
    for (auto _ : state) engine::WriteFileDurably(file, bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DurableWrite10kLines)->Unit(benchmark::kMicrosecond);

// The unsafe baseline: truncate, write and fsync the file in place.
void BM_BareWriteFsync10kLines(benchmark::State& state) {
    BenchFolder dir;
    const std::string bytes = FileBytes();
    const auto file = dir.path / "data_0_file.json";
    for (auto _ : state) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BareWriteFsync10kLines)->Unit(benchmark::kMicrosecond);

} // namespace
