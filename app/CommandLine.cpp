/*
 * Turns the argument list into an Options value, or stops with a message at the first argument it
 * cannot accept. The list is read left to right in one pass; an option that takes a value also
 * consumes the argument after it, and a repeated option overwrites its earlier value. Rules that
 * join two options are checked after the whole list is read, so the order given does not matter.
 * On failure the fields set so far stay set, so the options are complete only when the result is
 * true.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace app {

namespace {
// True only when the whole text is one decimal int. from_chars takes no leading space or plus sign
// and reports overflow through ec; the p == end test turns down trailing characters. out may be
// written even on failure: "12x" returns false but leaves 12 there.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}
} // namespace

// The defaults and ranges quoted here are plain text, so they have to be edited by hand when
// ParseCommandLine or Options changes.
const char* UsageText() {
    return "usage: boltworks [options]\n"
           "  --headless        run without a window, GPU or audio, at a fixed frame step\n"
           "  --scene NAME      start at scene NAME (default \"Main\")\n"
           "  --frames N        headless: run N frames, then exit\n"
           "  --data DIR        the designer-data folder (default: the shipped data/)\n"
           "  --replay FILE     headless: play a replay script (docs/replay.md), then exit\n"
           "  --trace FILE      write game events and replay probes to FILE as JSON lines\n"
           "  --screenshot FILE save frame N (see --frame) as a PNG and exit\n"
           "  --frame N         the frame --screenshot saves (default 1), at a fixed 1/30 s step;\n"
           "                    the frames before it are stepped but not drawn\n"
           "  --bench-frames N  draw N frames, print the median and 99th-percentile frame time\n"
           "  --window WxH      the window's size in pixels (default 1280x720)\n"
           "  --render-scale S  draw the 3D scene at S x the window's size (0.5..1), or 0 for\n"
           "                    automatic (default: the player's setting; screenshots 1)\n"
           "  --soak SECONDS    headless: play seeded random taps, drags, pinches, keys and\n"
           "                    scene jumps for SECONDS, writing the replay it played\n"
           "  --seed N          the soak's seed (default: from the clock; printed either way)\n"
           "  --soak-replay FILE where the soak's replay goes (default soak-SEED.json)\n"
           "  --check-data      read every designer-data file and every name one file gives\n"
           "                    another, list every problem, exit 1 if there is an error\n"
           "  --help            show this text\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves i onto it, so the loop's own ++i
        // steps past both. The argument is taken as it stands, even with leading dashes: "--scene
        // --headless" sets the scene to "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Does not end the parse: a bad option after --help still fails.
            options.help = true;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--check-data") {
            options.checkData = true;
        } else if (a == "--scene") {
            if (!value(options.scene)) return false;
        } else if (a == "--data") {
            if (!value(options.dataDir)) return false;
        } else if (a == "--replay") {
            if (!value(options.replay)) return false;
        } else if (a == "--trace") {
            if (!value(options.trace)) return false;
        } else if (a == "--screenshot") {
            if (!value(options.screenshot)) return false;
        } else if (a == "--frame" || a == "--bench-frames") {
            if (!value(v)) return false;
            // Parsed into a local, so a bad value leaves the option's default alone.
            int n = 0;
            if (!ParseInt(v, n) || n < 1) {
                error = a + " needs a whole number >= 1, got \"" + v + "\"";
                return false;
            }
            (a == "--frame" ? options.frame : options.benchFrames) = n;
        } else if (a == "--window") {
            if (!value(v)) return false;
            const std::size_t x = v.find('x');
            int w = 0, h = 0;
            // Splits at the first x: "800x1280" gives "800" and "1280". A missing side gives an
            // empty string, and a second x stays in the height's text; ParseInt refuses both.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 1 ||
                h < 1) {
                error = "--window needs a size such as 800x1280, got \"" + v + "\"";
                return false;
            }
            options.windowWidth = w;
            options.windowHeight = h;
        } else if (a == "--render-scale") {
            if (!value(v)) return false;
            float scale = 0;
            const char* end = v.data() + v.size();
            auto [p, ec] = std::from_chars(v.data(), end, scale);
            // Written as a negated acceptance so that NaN, which from_chars can read and which
            // fails every comparison, is refused. 0.5 and 1 are accepted, 0.4 is not, and the "not
            // given" default of -1 cannot be typed in.
            if (ec != std::errc() || p != end || !(scale == 0.0f || (scale >= 0.5f && scale <= 1.0f))) {
                error = "--render-scale needs 0 (automatic) or a scale from 0.5 to 1, got \"" + v + "\"";
                return false;
            }
            options.renderScale = scale;
        } else if (a == "--soak") {
            if (!value(v)) return false;
            double seconds = 0;
            const char* end = v.data() + v.size();
            auto [p, ec] = std::from_chars(v.data(), end, seconds);
            // !(seconds > 0) turns down zero, negatives and NaN together; the upper limit of one
            // day also stops infinity.
            if (ec != std::errc() || p != end || !(seconds > 0) || seconds > 24 * 3600) {
                error = "--soak needs seconds from 0 to 86400, got \"" + v + "\"";
                return false;
            }
            options.soakSeconds = seconds;
            // A soak implies headless, so the last check below also refuses a soak combined with
            // --screenshot or --bench-frames.
            options.headless = true;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            const char* end = v.data() + v.size();
            // The unsigned target makes from_chars refuse a minus sign. seedGiven is kept apart
            // because 0 is a valid seed and cannot mean "not given".
            auto [p, ec] = std::from_chars(v.data(), end, options.seed);
            if (ec != std::errc() || p != end) {
                error = "--seed needs a whole number >= 0, got \"" + v + "\"";
                return false;
            }
            options.seedGiven = true;
        } else if (a == "--soak-replay") {
            if (!value(options.soakReplay)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // Zero is a valid count; negatives are refused because -1 is the default for no count
            // given.
            if (!ParseInt(v, options.frames) || options.frames < 0) {
                error = "--frames needs a whole number >= 0, got \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (options.soakSeconds > 0 && !options.replay.empty()) {
        error = "--soak plays its own input; leave out --replay";
        return false;
    }
    if ((!options.screenshot.empty() || options.benchFrames > 0) && options.headless) {
        error = "--screenshot and --bench-frames draw in a window; leave out --headless";
        return false;
    }
    return true;
}

} // namespace app
