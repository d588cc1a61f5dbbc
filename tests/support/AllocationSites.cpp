/*
 * Records the call stack of each counted allocation and later totals them by the source folder or
 * line responsible. Constructing the object installs an observer that stores raw return addresses
 * in fixed global arrays; recording also needs the allocation counter to be armed. The costly work
 * waits until a total is asked for: addresses become file and line through addr2line, and each
 * stack is charged to its innermost place in the checkout. The arrays and observer are global, so
 * objects with overlapping lifetimes would disturb each other.
 */
#include "AllocationSites.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "AllocationCounter.h"
#include "SourceDir.h"

namespace testing_support {

namespace {

constexpr std::size_t kMaxStacks = std::size_t{1} << 15;
constexpr int kDepth = 32;

// Static storage, because the observer runs inside operator new and must not allocate to save a
// stack.
void* g_frames[kMaxStacks][kDepth];
int g_depths[kMaxStacks];
std::atomic<std::size_t> g_recorded{0};

void Record(std::size_t) {
    // The increment gives each call a slot of its own, even across threads. It goes on past the
    // limit, so the total stays right when stacks are no longer kept.
    const std::size_t i = g_recorded.fetch_add(1, std::memory_order_relaxed);
    if (i < kMaxStacks) g_depths[i] = backtrace(g_frames[i], kDepth);
}

// The source locations ("file:line") of each code offset, innermost inlined one first.
using Locations = std::unordered_map<std::uintptr_t, std::vector<std::string>>;

// Returns false if a command cannot start, exits with an error or prints no address. An empty set
// runs nothing and succeeds.
bool Symbolize(const std::string& executable, const std::set<std::uintptr_t>& offsets, Locations& out) {
    std::vector<std::uintptr_t> all(offsets.begin(), offsets.end());
    // Batches keep each command line short: 900 offsets take three runs, of 400, 400 and 100.
    for (std::size_t start = 0; start < all.size(); start += 400) {
        std::ostringstream command;
        // With -a the address is printed ahead of its locations, which is how the lines below find
        // their offset; -i adds the callers of inlined code.
        command << "addr2line -a -i -e '" << executable << "'";
        for (std::size_t i = start; i < all.size() && i < start + 400; ++i) command << " 0x" << std::hex << all[i];
        std::FILE* pipe = popen(command.str().c_str(), "r");
        if (!pipe) return false;
        char line[4096];
        std::uintptr_t current = 0;
        bool any = false;
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (text.rfind("0x", 0) == 0) {
                current = static_cast<std::uintptr_t>(std::stoull(text, nullptr, 16));
                any = true;
                continue;
            }
            // Dropping the discriminator suffix lets one source line give one key.
            out[current].push_back(text.substr(0, text.find(" (discriminator")));
        }
        if (pclose(pipe) != 0 || !any) return false;
    }
    return true;
}

// The path of `file` inside the checkout at `root`, or empty when it is not one of its files.
// With a compiler cache shared between checkouts, an object compiled in another checkout names
// its sources there: a file whose path ends in one of this tree's paths is that file.
std::filesystem::path InCheckout(const std::filesystem::path& file, const std::filesystem::path& root) {
    // A path outside root comes back starting with "..", and one that cannot be made relative
    // comes back empty; both go on to the suffix search.
    const std::filesystem::path relative = file.lexically_relative(root);
    if (!relative.empty() && *relative.begin() != "..") return relative;
    static std::map<std::string, std::filesystem::path> known; // a frame's file, asked again and again
    const auto found = known.find(file.string());
    if (found != known.end()) return found->second;
    const std::vector<std::filesystem::path> parts(file.begin(), file.end());
    std::filesystem::path inTree;
    for (std::size_t first = 1; first < parts.size() && inTree.empty(); ++first) {
        std::filesystem::path suffix;
        for (std::size_t i = first; i < parts.size(); ++i) suffix /= parts[i];
        if (std::filesystem::is_regular_file(root / suffix)) inTree = suffix;
    }
    // Misses are stored too, sparing repeated file checks for system headers.
    known.emplace(file.string(), inTree);
    return inTree;
}

// "engine/core" (or, by line, "engine/core/World.cpp:171") for ".../engine/core/World.cpp:171"
// in the checkout; empty outside it.
std::string PlaceOf(const std::string& location, const std::filesystem::path& root, bool byLine) {
    const std::size_t colon = location.rfind(':');
    const std::string file = location.substr(0, colon);
    const std::filesystem::path relative = InCheckout(std::filesystem::path(file).lexically_normal(), root);
    if (relative.empty()) return {};
    if (byLine) return relative.string() + (colon == std::string::npos ? "" : location.substr(colon));
    auto it = relative.begin();
    std::string folder = it->string();
    // Adds a second folder only if something follows it, so engine/World.cpp gives "engine", not
    // the file name.
    if (++it != relative.end() && std::next(it) != relative.end()) folder += "/" + it->string();
    return folder;
}

} // namespace

AllocationSites::AllocationSites() {
    void* warm[2];
    backtrace(warm, 2); // loads the unwinder now, not inside operator new
    // Reset before the observer is installed, so no stack lands in a slot counted from an earlier
    // object.
    g_recorded.store(0);
    SetAllocationObserver(&Record);
}

AllocationSites::~AllocationSites() { SetAllocationObserver(nullptr); }

std::size_t AllocationSites::Recorded() const { return g_recorded.load(); }

std::map<std::string, std::size_t> AllocationSites::ByFolder() const { return Count(false); }
std::map<std::string, std::size_t> AllocationSites::ByLine() const { return Count(true); }

std::map<std::string, std::size_t> AllocationSites::Count(bool byLine) const {
    std::map<std::string, std::size_t> counts;
    // Read once, so allocations made while counting cannot lengthen the loops below.
    const std::size_t recorded = g_recorded.load();
    const std::size_t kept = recorded < kMaxStacks ? recorded : kMaxStacks;
    // With 40000 recorded, 32768 stacks are kept and 7232 go under "unrecorded", so the totals
    // still add up.
    if (recorded > kept) counts["unrecorded"] = recorded - kept;
    if (kept == 0) return counts;

    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&Record), &self) || !self.dli_fbase) {
        counts["unsymbolized"] = kept;
        return counts;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(self.dli_fbase);
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    // Return addresses, one byte back into the call, as offsets into this executable; frames
    // in shared libraries are passed over.
    auto offsetOf = [&](void* frame, std::uintptr_t& offset) {
        Dl_info info{};
        if (!dladdr(frame, &info) || info.dli_fbase != self.dli_fbase) return false;
        // A return address points after the call and may belong to the next line; one byte back
        // falls within the call.
        offset = reinterpret_cast<std::uintptr_t>(frame) - 1 - base;
        return true;
    };
    // A set, so an address shared by many stacks is looked up once.
    std::set<std::uintptr_t> offsets;
    for (std::size_t i = 0; i < kept; ++i)
        for (int d = 0; d < g_depths[i]; ++d)
            if (std::uintptr_t o = 0; offsetOf(g_frames[i][d], o)) offsets.insert(o);
    Locations locations;
    if (!Symbolize(executable, offsets, locations)) {
        counts["unsymbolized"] = kept;
        return counts;
    }
    const std::filesystem::path root = SourceDir().lexically_normal();
    for (std::size_t i = 0; i < kept; ++i) {
        std::string folder;
        // Walks outward from the allocation until a place is found, so memory taken inside a
        // library container is charged to the checkout code that used it.
        for (int d = 0; d < g_depths[i] && folder.empty(); ++d) {
            std::uintptr_t o = 0;
            if (!offsetOf(g_frames[i][d], o)) continue;
            for (const std::string& location : locations[o]) {
                const std::string place = PlaceOf(location, root, byLine);
                // Skips the counting code's own frames, which would otherwise claim every stack.
                if (place.empty() || place.rfind("tests/support", 0) == 0) continue;
                folder = place;
                break;
            }
        }
        ++counts[folder.empty() ? "elsewhere" : folder];
    }
    return counts;
}

} // namespace testing_support
