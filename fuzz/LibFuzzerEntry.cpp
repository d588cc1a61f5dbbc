// libFuzzer's entry point for the harness named by BW_FUZZ_HARNESS (one executable per harness).
#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::Entry entry = [] {
        fuzzing::Entry e = fuzzing::Find(BW_FUZZ_HARNESS);
        if (!e) {
            std::fprintf(stderr, "no harness named %s\n", BW_FUZZ_HARNESS);
            std::abort();
        }
        return e;
    }();
    return entry(data, size);
}
