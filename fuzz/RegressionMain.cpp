// fuzz_regressions HARNESS FILE_OR_FOLDER...: runs each input (each file of a folder) through
// the named harness, as the fuzzer would. A crash or a sanitizer report fails the run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTarget.h"

// Returns 2 for a bad command line or unknown harness, 1 for an unreadable input and 0 once the
// inputs have run.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HARNESS FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    const fuzzing::Entry entry = fuzzing::Find(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "no harness named %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        // A folder contributes its regular files but not those in subfolders. Other arguments are
        // taken as they are, so a missing file is noticed only when it is opened below.
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& e : std::filesystem::directory_iterator(argv[i]))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    // Folder listing order is unspecified; sorting makes runs repeatable.
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
        // An empty file still counts as an input, with size 0 and possibly a null data pointer.
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Printed before the call, so after a crash the last such line names the input
        // responsible.
        std::fprintf(stderr, "%s %s\n", argv[1], input.c_str());
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs through %s, no crash\n", inputs.size(), argv[1]);
    return 0;
}
