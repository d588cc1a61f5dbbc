// synth_sounds: makes every sound of the game from synthesis and writes it to a folder
// (normally data/sounds). Effects are mono 16-bit WAV at 22050 Hz; the music loop is
// Ogg Vorbis, which keeps its minute and a quarter small. The output is the same on every
// run (seeded noise), except for the Ogg stream's random serial number.
//
//   synth_sounds OUT_DIR [NAME...]   writes all sounds, or only the named ones
//   synth_sounds --list              prints the names
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sndfile.h>

#include "Synth.h"

using namespace synth;

namespace {

// ---- gunshots ---------------------------------------------------------------------------

struct ShotRecipe {
    // Seconds; Shot cuts the finished mix back to this length.
    double length;
    double crack;                  // gain of the supersonic crack
    double blastTau;               // decay of the muzzle blast
    double lpStart, lpEnd, lpGlide; // blast brightness gliding from lpStart to lpEnd Hz
    // The thump glides from thumpF0 to thumpF1 Hz in 0.12 s and holds thumpF1 from then on, while
    // thumpTau sets its decay.
    double thumpF0, thumpF1, thumpTau, thumpGain;
    double tailTau, tailCutoff, tailGain; // the room after the blast
    std::vector<std::pair<double, double>> echoes; // (delay s, gain)
    double actionGain;              // clack of the action cycling, 0 for none
    // Passed to SoftClip: a larger value flattens the peaks more and so raises the quieter parts
    // against them.
    double drive;
    std::uint64_t seed;
};

// Layers crack, blast, thump and room tail into one buffer, adds echoes made from that mix, then
// the action, and only then cuts, clips and normalises. The layers share one generator, so adding,
// removing or reordering a noise draw changes the noise of the layers after it.
Buffer Shot(const ShotRecipe& r) {
    Rng rng(r.seed);
    Buffer out = Silence(r.length);

    Buffer crack = Noise(0.01, rng);
    HighPass(crack, 1800.0);
    Shape(crack, [](double t) { return AttackDecay(t, 0.0002, 0.0016); });
    Mix(out, crack, 0.0, r.crack);

    Buffer blast = Noise(r.length, rng);
    // For kPistol the cutoff starts at 7500 Hz and after 0.02 s is 700 + 6800 / e, about 3200 Hz,
    // so the blast turns duller as it dies away.
    LowPass(blast, [&](double t) { return r.lpEnd + (r.lpStart - r.lpEnd) * std::exp(-t / r.lpGlide); });
    // A second pass, tuned half as high again, steepens the slope. For kPistol it would start at
    // 11250 Hz, which LowPass clamps to 0.45 of the sample rate, about 9920 Hz.
    LowPass(blast, [&](double t) { return 1.5 * (r.lpEnd + (r.lpStart - r.lpEnd) * std::exp(-t / r.lpGlide)); });
    Shape(blast, [&](double t) { return AttackDecay(t, 0.0008, r.blastTau); });
    // The blast starts about nine samples after the crack. Being as long as the whole shot, it
    // makes Mix grow the buffer past r.length, which the resize below undoes.
    Mix(out, blast, 0.0004, 3.0);

    Mix(out, Thump(r.thumpF0, r.thumpF1, 0.12, r.thumpTau, r.length), 0.0, r.thumpGain);

    // Two equal low-pass passes and a 20 ms rise keep the tail dull and let it swell in behind the
    // blast.
    Buffer tail = Noise(r.length, rng);
    LowPass(tail, r.tailCutoff);
    LowPass(tail, r.tailCutoff);
    Shape(tail, [&](double t) { return AttackDecay(t, 0.02, r.tailTau); });
    Mix(out, tail, 0.004, r.tailGain);

    // The echo source is a copy of the first 0.12 s, taken before any echo is mixed in, so echoes
    // do not repeat one another. The action strike is added later and therefore has no echo. The
    // min keeps the range valid for a shot shorter than 0.12 s.
    Buffer early(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), Samples(0.12))));
    LowPass(early, 1400.0);
    for (const auto& [delay, gain] : r.echoes) Mix(out, early, delay, gain);

    // A gain of 0 skips the strike and its random draws; as the last user of rng it affects no
    // other layer.
    if (r.actionGain > 0.0)
        Mix(out, Strike({{1500, 0.02, 1.0}, {2700, 0.015, 0.7}, {4300, 0.01, 0.5}}, 0.08, rng), 0.055, r.actionGain);

    // Cut before Finish, because Finish fades the last 40 ms of the buffer it is given; cutting
    // afterwards would remove that fade and end the sound abruptly.
    out.resize(Samples(r.length));
    // Clipping comes before Finish, so drive changes the shape of the sound while its peak still
    // ends at 0.95.
    SoftClip(out, r.drive);
    Finish(out, 0.95, 0.04);
    return out;
}

// The four unsuppressed shots, from the snappy pistol to the long boom of the shotgun.
const ShotRecipe kPistol{.length = 0.6, .crack = 0.9, .blastTau = 0.016, .lpStart = 7500, .lpEnd = 700, .lpGlide = 0.02,
                         .thumpF0 = 150, .thumpF1 = 70, .thumpTau = 0.04, .thumpGain = 0.6,
                         .tailTau = 0.12, .tailCutoff = 1100, .tailGain = 0.25,
                         .echoes = {{0.04, 0.22}, {0.085, 0.1}}, .actionGain = 0.6, .drive = 1.4, .seed = 1};
const ShotRecipe kRifle{.length = 0.9, .crack = 1.2, .blastTau = 0.022, .lpStart = 7000, .lpEnd = 500, .lpGlide = 0.025,
                        .thumpF0 = 120, .thumpF1 = 50, .thumpTau = 0.06, .thumpGain = 0.7,
                        .tailTau = 0.2, .tailCutoff = 1000, .tailGain = 0.3,
                        .echoes = {{0.045, 0.25}, {0.095, 0.12}, {0.16, 0.06}}, .actionGain = 0.5, .drive = 1.6,
                        .seed = 2};
// The AK pattern's 7.62x39 mm: a heavier, lower blast than the 5.56 mm rifle, with the clack of
// its long-stroke carrier.
const ShotRecipe kAkRifle{.length = 1.0, .crack = 1.25, .blastTau = 0.026, .lpStart = 6800, .lpEnd = 440,
                          .lpGlide = 0.028, .thumpF0 = 105, .thumpF1 = 44, .thumpTau = 0.075, .thumpGain = 0.8,
                          .tailTau = 0.24, .tailCutoff = 950, .tailGain = 0.32,
                          .echoes = {{0.047, 0.26}, {0.1, 0.13}, {0.17, 0.07}}, .actionGain = 0.6, .drive = 1.7,
                          .seed = 5};
// With actionGain at 0, Shot leaves out the action strike.
const ShotRecipe kHeavyRifle{.length = 1.3, .crack = 1.3, .blastTau = 0.032, .lpStart = 6500, .lpEnd = 380,
                             .lpGlide = 0.03, .thumpF0 = 90, .thumpF1 = 38, .thumpTau = 0.09, .thumpGain = 0.9,
                             .tailTau = 0.32, .tailCutoff = 850, .tailGain = 0.35,
                             .echoes = {{0.05, 0.28}, {0.11, 0.15}, {0.19, 0.08}}, .actionGain = 0.0, .drive = 1.8,
                             .seed = 3};
// This has the lowest crack gain, the highest thump gain and the slowest blast decay of these
// recipes, so low frequencies dominate.
const ShotRecipe kShotgun{.length = 1.2, .crack = 0.6, .blastTau = 0.04, .lpStart = 4500, .lpEnd = 320,
                          .lpGlide = 0.035, .thumpF0 = 80, .thumpF1 = 32, .thumpTau = 0.1, .thumpGain = 1.0,
                          .tailTau = 0.3, .tailCutoff = 800, .tailGain = 0.35,
                          .echoes = {{0.05, 0.28}, {0.12, 0.14}}, .actionGain = 0.0, .drive = 1.8, .seed = 4};

// Built apart from Shot because it has no crack, room tail or echoes. Its peak of 0.6 against
// Shot's 0.95 keeps it quieter in the written files.
Buffer SilencedShot() {
    Rng rng(11);
    Buffer out = Silence(0.32);
    Buffer puff = Noise(0.2, rng);
    // The cutoff falls from 1800 Hz to about 850 Hz in the first 15 ms, well below where the
    // recipes for Shot start.
    LowPass(puff, [](double t) { return 300.0 + 1500.0 * std::exp(-t / 0.015); });
    Shape(puff, [](double t) { return AttackDecay(t, 0.001, 0.022); });
    Mix(out, puff, 0.0, 3.0);
    Mix(out, Thump(210, 95, 0.05, 0.03, 0.15), 0.0, 0.8);
    Buffer hiss = Noise(0.05, rng);
    HighPass(hiss, 3000.0);
    Shape(hiss, [](double t) { return AttackDecay(t, 0.0005, 0.008); });
    Mix(out, hiss, 0.0, 0.25);
    // Without the blast the action is what one hears most: the slide or bolt slamming back and home.
    Mix(out, Strike({{1700, 0.018, 1.0}, {2900, 0.012, 0.7}, {4400, 0.009, 0.5}}, 0.08, rng), 0.03, 0.45);
    Mix(out, Strike({{1300, 0.025, 1.0}, {2300, 0.018, 0.6}, {3900, 0.01, 0.4}}, 0.1, rng), 0.085, 0.55);
    Finish(out, 0.6, 0.03);
    return out;
}

// ---- small mechanical sounds --------------------------------------------------------------

Buffer Click(std::vector<Mode> modes, double length, std::uint64_t seed, double peak, double transientCentre = 4500,
             double secondAt = 0.0, double secondGain = 0.0) {
    // The seed fixes both the phases of the modes and the transient noise, so each click is
    // repeatable.
    Rng rng(seed);
    Buffer out = Strike(modes, length, rng, 0.5, transientCentre);
    // A secondAt of 0 means a single click.
    if (secondAt > 0.0) {
        // modes was passed by value, so retuning it leaves the caller's list alone. The second
        // click is 6% higher: 2600 Hz becomes 2756 Hz.
        for (Mode& m : modes) m.freq *= 1.06;
        // The second strike gets only the time that is left; with length 0.08 and secondAt 0.012
        // that is 0.068 s.
        Mix(out, Strike(modes, length - secondAt, rng, 0.4, transientCentre), secondAt, secondGain);
        // Start and strike are rounded to samples separately, so their sum can end a sample past
        // the wanted length.
        out.resize(Samples(length));
    }
    Finish(out, peak, 0.01);
    return out;
}

// Works on its own copy, so the shared mode tables stay unchanged. A freqScale below 1 suggests a
// larger part: 1900 Hz at 0.72 becomes 1368 Hz. A tauScale above 1 makes it ring longer.
std::vector<Mode> Scaled(std::vector<Mode> modes, double freqScale, double tauScale = 1.0) {
    for (Mode& m : modes) {
        m.freq *= freqScale;
        m.tau *= tauScale;
    }
    return modes;
}

// Each entry is frequency in Hz, decay time in seconds and gain. In both tables the higher modes
// are weaker and die sooner.
const std::vector<Mode> kBoltClack = {{1900, 0.03, 1.0}, {3100, 0.022, 0.7}, {4700, 0.015, 0.5}, {6400, 0.01, 0.3}};
const std::vector<Mode> kBoltSlam = {{1100, 0.035, 1.0}, {1900, 0.03, 0.8}, {3200, 0.02, 0.6},
                                     {4800, 0.014, 0.4}, {7000, 0.008, 0.25}};

// Handle pulled to the rear: a rising scrape, then the carrier stops against the rear with a clack.
Buffer BoltPull(double scale, std::uint64_t seed) {
    Rng rng(seed);
    // scale multiplies the pitches but divides the travel time, so a larger action sounds both
    // lower and slower: at 0.72 the pull lasts about 0.26 s instead of 0.19 s.
    const double slide = 0.19 / scale;
    Buffer out = Silence(slide + 0.16);
    // The envelope opens within 30 ms and its second factor climbs from 0.5 towards 1, so the
    // scrape is loudest just as the carrier reaches its stop.
    Mix(out,
        Slide(slide, 2600 * scale, 1.4,
              [slide](double t) { return std::min(1.0, t / 0.03) * (0.5 + 0.5 * t / slide) * (t < slide ? 1.0 : 0.0); },
              rng),
        0.0, 1.4);
    // Placed at slide, the moment the scrape ends; the two must move together if the timing
    // changes.
    Mix(out, Strike(Scaled(kBoltClack, scale), 0.15, rng, 0.5), slide, 1.0);
    Mix(out, Thump(420 * scale, 380 * scale, 0.05, 0.06, 0.15), slide, 0.08); // the spring
    Finish(out, 0.8, 0.02);
    return out;
}

// Handle let go: the spring drives the carrier home fast and it slams into battery.
Buffer BoltRelease(double scale, std::uint64_t seed) {
    Rng rng(seed);
    // Much shorter than the pull's travel: 0.05 s at scale 1, about 0.07 s at 0.72.
    const double run = 0.05 / scale;
    Buffer out = Silence(run + 0.2);
    Mix(out, Slide(run, 3200 * scale, 1.2, [](double t) { return std::min(1.0, t / 0.01); }, rng), 0.0, 0.8);
    // Slam and thump both start at run, where the scrape stops, so they are heard as one impact.
    Mix(out, Strike(Scaled(kBoltSlam, scale), 0.18, rng, 0.7, 3000), run, 1.0);
    Mix(out, Thump(260 * scale, 150 * scale, 0.02, 0.035, 0.12), run, 0.45);
    // The rebound reuses the clack 10% higher and with 60% of its ring, which sets it apart from
    // the slam 22 ms earlier.
    Mix(out, Strike(Scaled(kBoltClack, scale * 1.1, 0.6), 0.08, rng, 0.3), run + 0.022, 0.3); // settling
    Finish(out, 0.85, 0.02);
    return out;
}

// The bolt handle of a bolt-action rifle turned up (unlocked) or down (locked).
Buffer BoltUp() {
    Rng rng(31);
    Buffer out = Strike({{2300, 0.015, 1.0}, {3600, 0.012, 0.6}, {5200, 0.008, 0.4}}, 0.06, rng, 0.5);
    // The scrape runs from 0.015 s to 0.105 s, so Mix extends the 0.06 s strike buffer to hold it.
    Mix(out, Slide(0.09, 2000, 1.5, [](double t) { return std::exp(-t / 0.05); }, rng), 0.015, 0.7);
    Finish(out, 0.6, 0.015);
    return out;
}

// The reverse order of BoltUp: the scrape comes first and the strike ends it.
Buffer BoltDown() {
    Rng rng(32);
    // The envelope rises from 0.4 to 1.4 over the 50 ms of travel.
    Buffer out = Slide(0.05, 1800, 1.5, [](double t) { return 0.4 + t / 0.05; }, rng);
    // The slide is itself the base buffer and does not go through Mix, so its gain is applied by
    // hand. MagIn, ShellIn and PartClick do the same.
    for (float& s : out) s *= 0.6f;
    Mix(out, Strike({{1500, 0.03, 1.0}, {2500, 0.022, 0.7}, {3900, 0.014, 0.4}}, 0.13, rng, 0.6, 3000), 0.05, 1.0);
    Mix(out, Thump(200, 140, 0.02, 0.03, 0.1), 0.05, 0.35);
    Finish(out, 0.7, 0.015);
    return out;
}

Buffer MagOut() {
    Rng rng(41);
    Buffer out = Strike({{3000, 0.01, 1.0}, {4700, 0.008, 0.6}}, 0.04, rng, 0.5); // release button
    Mix(out, Slide(0.24, 1500, 1.2, [](double t) { return std::min(1.0, t / 0.02) * std::exp(-t / 0.12); }, rng),
        0.035, 1.5);
    // The ticks start between 0.05 s and 0.25 s, all while the slide is still sounding (0.035 s to
    // 0.275 s). Each has its own pitch and loudness, so they do not sound like one repeated click.
    for (int i = 0; i < 6; ++i) // cartridges shifting in the magazine
        Mix(out, Strike({{rng.Range(5200, 7800), 0.01, 1.0}}, 0.03, rng, 0.2), rng.Range(0.05, 0.25),
            rng.Range(0.05, 0.12));
    Finish(out, 0.6, 0.02);
    return out;
}

Buffer MagIn() {
    Rng rng(42);
    Buffer out = Slide(0.12, 1300, 1.2, [](double t) { return 0.3 + 0.7 * std::min(1.0, t / 0.1); }, rng);
    for (float& s : out) s *= 1.4f;
    // The strike and the thump start at 0.12 s, exactly where the slide ends; the catch follows 17
    // ms later.
    Mix(out, Strike({{1300, 0.03, 1.0}, {2200, 0.024, 0.7}, {3500, 0.016, 0.5}, {5200, 0.01, 0.3}}, 0.15, rng, 0.6,
                    2500),
        0.12, 1.0);
    Mix(out, Thump(170, 120, 0.02, 0.04, 0.12), 0.12, 0.4);
    Mix(out, Strike({{3800, 0.008, 1.0}, {5600, 0.006, 0.6}}, 0.04, rng, 0.4), 0.137, 0.35); // the catch
    Finish(out, 0.8, 0.02);
    return out;
}

// A floor hit: a thud, the body's ring and a dull noise burst.
Buffer FloorHit(Rng& rng, double scale) {
    // scale changes only the pitches, not the durations. The caller supplies the generator, so
    // successive hits draw different noise.
    Buffer out = Thump(140 * scale, 70 * scale, 0.05, 0.06, 0.2);
    Buffer dull = Noise(0.08, rng);
    LowPass(dull, 700.0);
    Shape(dull, [](double t) { return AttackDecay(t, 0.001, 0.025); });
    Mix(out, dull, 0.0, 2.0);
    Mix(out, Strike(Scaled({{900, 0.03, 1.0}, {1500, 0.025, 0.6}, {2600, 0.015, 0.4}}, scale), 0.12, rng, 0.5, 2000),
        0.0, 0.6);
    // Returned without Finish, so that MagDrop can weigh several hits against one another and
    // normalise just their sum.
    return out;
}

Buffer MagDrop() {
    Rng rng(43);
    Buffer out = FloorHit(rng, 1.0);
    // The bounces come closer together (0.16 s, then 0.09 s), softer and slightly higher in pitch.
    Mix(out, FloorHit(rng, 1.1), 0.16, 0.4);
    Mix(out, FloorHit(rng, 1.2), 0.25, 0.15);
    for (int i = 0; i < 10; ++i)
        Mix(out, Strike({{rng.Range(4500, 7500), 0.012, 1.0}}, 0.04, rng, 0.2), rng.Range(0.0, 0.35),
            rng.Range(0.04, 0.12));
    Finish(out, 0.75, 0.04);
    // Trimming has to follow Finish: its threshold is an absolute level, which means something
    // only once the peak is known to be 0.75.
    TrimTail(out);
    return out;
}

// A spent case bouncing on a hard floor: brass rings after each hit, hits closer and softer.
Buffer CartridgeFall() {
    Rng rng(51);
    // Starts empty; Mix lengthens it with each bounce.
    Buffer out;
    // The bounces fall at 0, 0.21, 0.357 and 0.46 s and so on, with gains 1, 0.62 and 0.38. The
    // eighth starts near 0.64 s at a gain of about 0.035.
    double t = 0.0, gap = 0.21, gain = 1.0;
    for (int bounce = 0; bounce < 8; ++bounce) {
        // Pitch and ring vary a little from bounce to bounce, as the case lands differently each
        // time.
        const double f = 4200.0 * rng.Range(0.97, 1.03);
        const double ring = rng.Range(0.05, 0.09);
        // The ratios are not whole numbers, which gives a metallic ring instead of a musical tone.
        // The top mode reaches at most 4326 × 2.4, about 10380 Hz, just under the 10584 Hz from
        // which Strike leaves modes out; a base frequency much higher would lose it on some
        // bounces.
        std::vector<Mode> brass = {{f, ring, 1.0}, {f * 1.47, ring * 0.8, 0.6}, {f * 2.05, ring * 0.6, 0.35},
                                   {f * 2.4, ring * 0.5, 0.2}};
        Mix(out, Strike(brass, 0.3, rng, 0.6, 6000), t, gain);
        t += gap;
        gap *= 0.7;
        gain *= 0.62;
    }
    Finish(out, 0.55, 0.05);
    TrimTail(out);
    return out;
}

Buffer ShellIn() {
    Rng rng(61);
    Buffer out = Slide(0.06, 1800, 1.3, [](double t) { return 0.4 + t / 0.06; }, rng);
    for (float& s : out) s *= 0.7f;
    // Starts where the 60 ms slide ends; the spring follows 5 ms later.
    Mix(out, Strike({{1800, 0.02, 1.0}, {2800, 0.015, 0.6}, {4300, 0.01, 0.4}}, 0.1, rng, 0.5, 3000), 0.06, 1.0);
    Mix(out, Thump(600, 520, 0.03, 0.05, 0.12), 0.065, 0.12); // the follower spring
    Finish(out, 0.6, 0.02);
    return out;
}

// A pump shotgun's fore-end. Racked back: the wooden slide rasps along the magazine tube, the
// action unlocks with a tick and the bolt stops at the rear with a hollow clack. Run forward:
// a shorter rasp and the bolt slams into battery.
Buffer Pump(bool back, std::uint64_t seed) {
    Rng rng(seed);
    // The same code serves both strokes; back selects the timing, pitch and gains.
    const double rasp = back ? 0.11 : 0.07;
    Buffer out = Silence(rasp + 0.2);
    Mix(out, Strike({{2900, 0.006, 1.0}, {4600, 0.004, 0.6}}, 0.02, rng, 0.5), 0.0, back ? 0.45 : 0.2); // unlock
    // The rasp opens over 15 ms and then swells from 0.6 to full level at the stop.
    Mix(out, Slide(rasp, back ? 1500 : 1800, 1.1, [rasp](double t) { return std::min(1.0, t / 0.015) * (0.6 + 0.4 * t / rasp); },
                   rng),
        0.004, 1.1);
    // Racking back lowers the bolt clack to 0.62 of its pitch and lets it ring 1.3 times as long,
    // for a hollower sound; running forward uses the slam, lowered less.
    const std::vector<Mode> stop = back ? Scaled(kBoltClack, 0.62, 1.3) : Scaled(kBoltSlam, 0.8, 1.2);
    Mix(out, Strike(stop, 0.16, rng, 0.6, 2600), rasp, 1.0);
    Mix(out, Thump(back ? 240 : 190, back ? 170 : 120, 0.02, 0.04, 0.14), rasp, back ? 0.35 : 0.5);
    Finish(out, 0.85, 0.02);
    return out;
}

Buffer PartClick() {
    Rng rng(71);
    // A constant envelope: the slide stays level until just after the strike, which begins 2 ms
    // before it ends.
    Buffer out = Slide(0.03, 2500, 1.5, [](double) { return 1.0; }, rng);
    for (float& s : out) s *= 0.45f;
    Mix(out,
        Strike({{1400, 0.022, 1.0}, {2400, 0.016, 0.7}, {3700, 0.011, 0.45}, {5600, 0.007, 0.3}}, 0.09, rng, 0.5),
        0.028, 1.0);
    Finish(out, 0.55, 0.015);
    return out;
}

// ---- music --------------------------------------------------------------------------------

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds src into a loop buffer, wrapping past its end to its start, so that tails cross the seam.
void MixLoop(Buffer& loop, const Buffer& src, double at, double gain) {
    // Unlike Mix this does not grow the buffer, and loop must not be empty because its size is the
    // divisor. With a loop of 4 samples, a start of 3 and a source of 3 samples, the writes go to
    // 3, 0 and 1.
    const std::size_t start = Samples(at);
    for (std::size_t i = 0; i < src.size(); ++i) loop[(start + i) % loop.size()] += static_cast<float>(src[i] * gain);
}

// A one-pole low-pass over a loop: the filter's state at the start is the one it has at the end.
void LowPassLoop(Buffer& loop, double cutoff) {
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    double y = 0.0;
    // This pass changes no samples; it only runs the filter to the state it has at the loop's end.
    // Starting the second pass from zero instead would leave a jump at the seam.
    for (float s : loop) y += a * (s - y);
    for (float& s : loop) {
        y += a * (s - y);
        s = static_cast<float>(y);
    }
}

Buffer Tone(double hz, double length, int harmonics, double detune, const std::function<double(double)>& env) {
    Buffer b = Silence(length);
    for (int copy = -1; copy <= 1; copy += 2) {
        const double f = hz * (1.0 + copy * detune);
        for (int h = 1; h <= harmonics; ++h) {
            // Later harmonics are higher still, so the loop can stop here. Beyond half the sample
            // rate they would fold back as false pitches.
            if (f * h > kRate * 0.45) break;
            for (std::size_t i = 0; i < b.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                // Dividing by h gives the falling harmonics of a sawtooth.
                b[i] += static_cast<float>(std::sin(2.0 * kPi * f * h * t) / h);
            }
        }
    }
    Shape(b, env);
    return b;
}

Buffer Triangle(double hz, double length, double tau) {
    Buffer b = Silence(length);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double phase = std::fmod(hz * t, 1.0);
        // Phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1. The wave thus begins at its peak, and
        // the 3 ms attack keeps that from clicking.
        const double tri = 4.0 * std::abs(phase - 0.5) - 1.0;
        b[i] = static_cast<float>(tri * AttackDecay(t, 0.003, tau));
    }
    return b;
}

// 32 bars at 100 beats a minute in A minor (Am F C G, two bars each), in four passes:
// pad and hats; bass and drums join; an arpeggio over it; a lighter pass that leads back.
Buffer MusicLoop() {
    // 60 s / 100 beats is 0.6 s a beat, so a bar lasts 2.4 s and the 32 bars 76.8 s.
    constexpr double beat = 0.6, bar = 4 * beat;
    constexpr int bars = 32;
    Buffer loop = Silence(bars * bar);
    // Pad and arpeggio have buffers of their own so that their filters and the echo leave the
    // drums and bass untouched.
    Buffer pad = Silence(bars * bar), arp = Silence(bars * bar);
    Rng rng(81);

    struct Chord {
        int root;
        std::vector<int> notes;
    };
    // MIDI note numbers: the root is for the bass, and the three notes are shared by pad and
    // arpeggio.
    const std::vector<Chord> chords = {{45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};

    // Each drum is rendered once and mixed in wherever it is played.
    const Buffer kick = Thump(120, 45, 0.06, 0.12, 0.3);
    Buffer snare = Noise(0.2, rng);
    HighPass(snare, 1200.0);
    Shape(snare, [](double t) { return AttackDecay(t, 0.001, 0.06); });
    Mix(snare, Thump(200, 180, 0.02, 0.05, 0.2), 0.0, 0.6);
    Buffer hat = Noise(0.06, rng);
    HighPass(hat, 7000.0);
    Shape(hat, [](double t) { return AttackDecay(t, 0.0005, 0.014); });

    for (int b = 0; b < bars; ++b) {
        const int pass = b / 8;
        // A chord lasts two bars, so each eight-bar pass goes through all four: bar 5 gives 5 / 2
        // = 2, the third chord.
        const Chord& chord = chords[static_cast<std::size_t>((b / 2) % 4)];
        const double t0 = b * bar;

        if (b % 2 == 0)
            for (int n : chord.notes) {
                // The pad runs 0.8 s into the next chord, so its fade-out overlaps that chord's
                // 0.45 s fade-in. The last one, from bar 30, wraps round and overlaps the first.
                const double len = 2 * bar + 0.8;
                MixLoop(pad,
                        Tone(NoteHz(n), len, 6, 0.0015,
                             [len](double t) { return std::min(1.0, t / 0.45) * std::min(1.0, (len - t) / 0.8); }),
                        t0, 0.05);
            }

        // Eighth notes, with the off-beats louder than the beats.
        for (int e = 0; e < 8; ++e) MixLoop(loop, hat, t0 + e * beat / 2, e % 2 ? 0.07 : 0.045);

        if (pass == 1 || pass == 2) {
            MixLoop(loop, kick, t0, 0.5);
            MixLoop(loop, kick, t0 + 2 * beat, 0.5);
            MixLoop(loop, snare, t0 + beat, 0.2);
            MixLoop(loop, snare, t0 + 3 * beat, 0.2);
        } else if (pass == 3) {
            MixLoop(loop, kick, t0, 0.4);
        }

        // The bass plays an octave below the chord's root: 45 - 12 = 33, which is 55 Hz.
        if (pass >= 1)
            for (double at : {0.0, 1.5, 2.0, 3.0}) {
                const double hz = NoteHz(chord.root - 12);
                // 0.45 s a note, so the notes on beats 1.5 and 2, only 0.3 s apart, overlap.
                Buffer bass = Silence(0.5 * beat + 0.15);
                for (std::size_t i = 0; i < bass.size(); ++i) {
                    const double t = static_cast<double>(i) / kRate;
                    bass[i] = static_cast<float>((std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t)) *
                                                 AttackDecay(t, 0.005, 0.22));
                }
                // Brings each note to the same peak whatever its pitch, and fades its end so that
                // the cut does not click.
                Finish(bass, 1.0, 0.05);
                MixLoop(loop, bass, t0 + at * beat, 0.22);
            }

        if (pass >= 2) {
            // Indexes into chord.notes, so a chord must have at least three notes.
            static const int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2};
            for (int s = 0; s < 16; ++s) {
                // The second half of odd bars goes up another octave: in bar 1, step 9 picks note
                // 60 and plays 60 + 24 = 84.
                const int octave = s >= 8 && b % 2 ? 24 : 12;
                const int note = chord.notes[static_cast<std::size_t>(pattern[s % 8])] + octave;
                MixLoop(arp, Triangle(NoteHz(note), 0.35, 0.1), t0 + s * beat / 4, 0.06);
            }
        }
    }

    LowPassLoop(pad, 1800.0);
    // A dotted-eighth echo on the arpeggio, wrapping round the loop like everything else.
    const std::size_t delay = Samples(0.75 * beat);
    // The buffer is updated in place, so echoes feed later echoes. Adding arp.size() before
    // subtracting keeps the unsigned index from dropping below zero in the first samples, which
    // read from the loop's end.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < arp.size(); ++i) arp[i] += 0.35f * arp[(i + arp.size() - delay) % arp.size()];
    LowPassLoop(arp, 4500.0);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += pad[i] + arp[i];

    SoftClip(loop, 1.2);
    // Normalises by hand because Finish would also fade the end, leaving a dip each time the loop
    // restarts.
    double peak = 0.0;
    for (float s : loop) peak = std::max(peak, static_cast<double>(std::abs(s)));
    for (float& s : loop) s = static_cast<float>(s * 0.5 / peak);
    return loop;
}

// ---- the catalogue ------------------------------------------------------------------------

struct Sound {
    // Serves as the command-line name and, with the extension added, as the file name, so it must
    // be unique.
    std::string name;
    bool ogg;
    // Called only when the sound is to be written, so listing the names synthesizes nothing.
    std::function<Buffer()> make;
};

// The order here is the order of --list and of writing, whatever order names are given in on the
// command line.
std::vector<Sound> Catalogue() {
    return {
        {"shot_pistol", false, [] { return Shot(kPistol); }},
        {"shot_rifle", false, [] { return Shot(kRifle); }},
        {"shot_heavy_rifle", false, [] { return Shot(kHeavyRifle); }},
        {"shot_ak", false, [] { return Shot(kAkRifle); }},
        {"shot_shotgun", false, [] { return Shot(kShotgun); }},
        {"shot_silenced", false, SilencedShot},
        {"trigger_back", false,
         [] { return Click({{3200, 0.012, 1.0}, {5100, 0.008, 0.6}, {7400, 0.005, 0.4}}, 0.06, 21, 0.55); }},
        {"trigger_release", false,
         [] { return Click({{4200, 0.008, 1.0}, {6300, 0.006, 0.6}, {8800, 0.004, 0.35}}, 0.05, 22, 0.4, 6000); }},
        {"selector_click", false, [] {
             // A detent: two clicks 12 ms apart.
             return Click({{2600, 0.012, 1.0}, {4100, 0.009, 0.6}, {6900, 0.006, 0.4}}, 0.08, 23, 0.5, 4500, 0.012,
                          0.45);
         }},
        {"bolt_pull_small", false, [] { return BoltPull(1.0, 24); }},
        {"bolt_release_small", false, [] { return BoltRelease(1.0, 25); }},
        {"bolt_pull_large", false, [] { return BoltPull(0.72, 26); }},
        {"bolt_release_large", false, [] { return BoltRelease(0.72, 27); }},
        {"bolt_up", false, BoltUp},
        {"bolt_down", false, BoltDown},
        {"mag_out", false, MagOut},
        {"mag_in", false, MagIn},
        {"mag_drop", false, MagDrop},
        {"cartridge_fall", false, CartridgeFall},
        {"shell_in", false, ShellIn},
        {"pump_back", false, [] { return Pump(true, 81); }},
        {"pump_forward", false, [] { return Pump(false, 82); }},
        {"part_click", false, PartClick},
        {"music_loop", true, MusicLoop},
    };
}

// Returns false, after a message on stderr, if the file cannot be opened or takes fewer samples
// than given.
bool Write(const std::filesystem::path& file, const Buffer& samples, bool ogg) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) {
        // No handle exists after a failed open, so a null one is passed to ask for the library's
        // last open error.
        std::fprintf(stderr, "synth_sounds: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (ogg) {
        double quality = 0.3;
        // The quality has to be set before the first samples are written.
        sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    std::vector<short> pcm(samples.size());
    // Clamping first keeps the product within a short: 1.0 gives 32767 and -1.0 gives -32767.
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    const sf_count_t written = sf_write_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    // Closed before the count is checked, so both outcomes release the handle.
    sf_close(sf);
    if (written != static_cast<sf_count_t>(pcm.size())) {
        std::fprintf(stderr, "synth_sounds: short write to %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace

// Exits with 0 on success, 1 if some sound could not be written and 2 for wrong arguments.
int main(int argc, char** argv) {
    const std::vector<Sound> sounds = Catalogue();
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Sound& s : sounds) std::printf("%s\n", s.name.c_str());
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: synth_sounds OUT_DIR [NAME...] | --list\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Empty when just the folder is given, which the loop below takes as all sounds.
    std::vector<std::string> only(argv + 2, argv + argc);
    // Every name is checked before anything is created, so a mistyped one leaves the folder
    // untouched.
    for (const std::string& name : only)
        if (std::none_of(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; })) {
            std::fprintf(stderr, "synth_sounds: no sound named '%s' (see --list)\n", name.c_str());
            return 2;
        }
    std::error_code ec;
    // An error is not reported here; if the folder is missing, opening the files in Write fails
    // and says so.
    std::filesystem::create_directories(dir, ec);

    bool ok = true;
    for (const Sound& s : sounds) {
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end()) continue;
        const Buffer samples = s.make();
        const std::filesystem::path file = dir / (s.name + (s.ogg ? ".ogg" : ".wav"));
        // A failure is remembered for the exit code, but the remaining sounds are still tried.
        if (!Write(file, samples, s.ogg)) {
            ok = false;
            continue;
        }
        // Write has already closed the file, so the size read here is the final one.
        std::printf("%-24s %7.3f s %8ju bytes\n", file.filename().c_str(), static_cast<double>(samples.size()) / kRate,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(file, ec)));
    }
    return ok ? 0 : 1;
}
