/*
 * Serves its draws from one shared Mersenne Twister generator, built and seeded on first use,
 * whichever function comes first.
 */
#include "game/shell/ShellRandom.h"

#include <cstdlib>
#include <random>
#include <string>

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator = [] {
        const char* seed = std::getenv("BOLTWORKS_SEED");
        // An empty variable counts as unset; text with no leading number gives seed 0.
        if (seed && *seed) return std::mt19937(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
        return std::mt19937(std::random_device{}());
    }();
    return generator;
}
} // namespace

namespace ShellRandom {

int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Generator()); }
float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Generator()); }
void Seed(unsigned seed) { Generator().seed(seed); }

} // namespace ShellRandom
