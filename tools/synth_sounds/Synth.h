// Synth: the few building blocks the sound generator needs: noise, filters, envelopes,
// damped resonant modes (the ring of struck metal) and mixing into a float buffer.
// Everything is deterministic: noise comes from a seeded generator.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * kRate + 0.5); }
inline Buffer Silence(double seconds) { return Buffer(Samples(seconds), 0.0f); }

// xorshift64*: small, fast and the same on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    float Bipolar() { return static_cast<float>(Unit() * 2.0 - 1.0); }

private:
    std::uint64_t state_;
};

inline Buffer Noise(double seconds, Rng& rng) {
    Buffer b(Samples(seconds));
    for (float& s : b) s = rng.Bipolar();
    return b;
}

// Multiplies by env(t), t in seconds from the buffer's start.
inline void Shape(Buffer& b, const std::function<double(double)>& env) {
    for (std::size_t i = 0; i < b.size(); ++i) b[i] *= static_cast<float>(env(static_cast<double>(i) / kRate));
}

// Rises linearly over `attack` seconds, then decays with time constant `tau`.
inline double AttackDecay(double t, double attack, double tau) {
    if (t < attack) return attack > 0.0 ? t / attack : 1.0;
    return std::exp(-(t - attack) / tau);
}

// One-pole low-pass whose cutoff may change over time (cutoff(t) in Hz).
inline void LowPass(Buffer& b, const std::function<double(double)>& cutoff) {
    double y = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double fc = std::clamp(cutoff(static_cast<double>(i) / kRate), 10.0, kRate * 0.45);
        const double a = 1.0 - std::exp(-2.0 * kPi * fc / kRate);
        y += a * (b[i] - y);
        b[i] = static_cast<float>(y);
    }
}
inline void LowPass(Buffer& b, double cutoff) {
    LowPass(b, [cutoff](double) { return cutoff; });
}

inline void HighPass(Buffer& b, double cutoff) {
    const double a = std::exp(-2.0 * kPi * cutoff / kRate);
    double prevIn = 0.0, y = 0.0;
    for (float& s : b) {
        y = a * (y + s - prevIn);
        prevIn = s;
        s = static_cast<float>(y);
    }
}

// Band-pass biquad (constant peak gain), centre frequency in Hz.
inline void BandPass(Buffer& b, const std::function<double(double)>& centre, double q) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double f = std::clamp(centre(static_cast<double>(i) / kRate), 20.0, kRate * 0.45);
        const double w = 2.0 * kPi * f / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        const double x = b[i];
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        b[i] = static_cast<float>(y);
    }
}
inline void BandPass(Buffer& b, double centre, double q) {
    BandPass(b, [centre](double) { return centre; }, q);
}

// Adds `src` × gain into `dst` starting at `at` seconds, growing `dst` if needed.
inline void Mix(Buffer& dst, const Buffer& src, double at, double gain = 1.0) {
    const std::size_t start = Samples(at);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(src[i] * gain);
}

// A decaying sine: one resonant mode of a struck part.
struct Mode {
    double freq;  // Hz
    double tau;   // decay time constant, s
    double gain;
};

// A strike: a short noise transient through a band-pass plus a set of ringing modes.
inline Buffer Strike(const std::vector<Mode>& modes, double length, Rng& rng, double transient = 0.4,
                     double transientCentre = 4000.0) {
    Buffer b = Silence(length);
    for (const Mode& m : modes) {
        if (m.freq >= kRate * 0.48) continue;
        const double phase = rng.Range(0.0, 2.0 * kPi);
        for (std::size_t i = 0; i < b.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            b[i] += static_cast<float>(m.gain * std::exp(-t / m.tau) * std::sin(2.0 * kPi * m.freq * t + phase));
        }
    }
    if (transient > 0.0) {
        Buffer click = Noise(0.006, rng);
        BandPass(click, transientCentre, 0.9);
        Shape(click, [](double t) { return AttackDecay(t, 0.0003, 0.0012); });
        Mix(b, click, 0.0, transient * 2.5);
    }
    // A 0.3 ms rise takes the step out of the first sample.
    Shape(b, [](double t) { return std::min(1.0, t / 0.0003); });
    return b;
}

// A sine whose frequency glides exponentially from f0 to f1 over `glide` seconds, decaying with `tau`.
inline Buffer Thump(double f0, double f1, double glide, double tau, double length) {
    Buffer b = Silence(length);
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double k = std::min(1.0, t / glide);
        const double f = f0 * std::pow(f1 / f0, k);
        phase += 2.0 * kPi * f / kRate;
        b[i] = static_cast<float>(std::sin(phase) * AttackDecay(t, 0.001, tau));
    }
    return b;
}

// Friction noise of a part sliding: band-passed noise under `env`, roughened by slow random grit.
inline Buffer Slide(double length, double centre, double q, const std::function<double(double)>& env, Rng& rng) {
    Buffer b = Noise(length, rng);
    BandPass(b, centre, q);
    // Band-passed noise is much quieter than the noise it came from; bring it back to a known level.
    double power = 1e-12;
    for (float s : b) power += static_cast<double>(s) * s;
    const double level = 0.35 / std::sqrt(power / static_cast<double>(std::max<std::size_t>(1, b.size())));
    for (float& s : b) s = static_cast<float>(s * level);
    Buffer grit = Noise(length, rng);
    LowPass(grit, 60.0);
    double peak = 1e-9;
    for (float g : grit) peak = std::max(peak, static_cast<double>(std::abs(g)));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        b[i] *= static_cast<float>(env(t) * (0.55 + 0.45 * grit[i] / peak));
    }
    return b;
}

inline void SoftClip(Buffer& b, double drive) {
    const double norm = std::tanh(drive);
    for (float& s : b) s = static_cast<float>(std::tanh(drive * s) / norm);
}

// Scales so that the loudest sample is `peak`, and fades the last `fade` seconds to zero.
inline void Finish(Buffer& b, double peak, double fade = 0.01) {
    double m = 0.0;
    for (float s : b) m = std::max(m, static_cast<double>(std::abs(s)));
    if (m > 0.0)
        for (float& s : b) s = static_cast<float>(s * peak / m);
    const std::size_t n = std::min(b.size(), Samples(fade));
    for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / n);
}

// Trims trailing samples quieter than `floor` (after Finish), keeping a short margin.
inline void TrimTail(Buffer& b, double floor = 0.0005) {
    std::size_t end = b.size();
    while (end > 0 && std::abs(b[end - 1]) < floor) --end;
    b.resize(std::min(b.size(), end + Samples(0.005)));
}

} // namespace synth
