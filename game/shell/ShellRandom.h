// The shell's random draws (daily reward, loading pace, advertisement counters). Seeded from
// BOLTWORKS_SEED when it is set, so replays draw the same values; otherwise from the device.
#pragma once

namespace ShellRandom {

// A whole number in [lo, hi].
int Range(int lo, int hi);
// A number in [lo, hi].
float Range(float lo, float hi);
// Re-seeds the generator (tests).
void Seed(unsigned seed);

} // namespace ShellRandom
