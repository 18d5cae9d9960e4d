/*
 * Turns the command line into a HostOptions value and supplies the help text. parseHostOptions
 * walks the arguments once, splits off an inline value, and hands each option to a small lambda
 * for its kind: path, number or flag. Those lambdas fetch the value, check it and write the
 * message on failure, so the chain of names mostly just picks a target and a range. Parsing stops
 * at the first bad argument, and options may by then hold the values of earlier ones.
 */
#include "tools/quorvel-host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quorvelhost {

namespace {

// These limits also appear as plain text in hostUsage, which has to be changed with them. Error
// messages build their range from the constants.
constexpr double kLowestSampleRate = 8000.0;
constexpr double kHighestSampleRate = 384000.0;
constexpr int32_t kLargestBlock = 16384;
constexpr double kLowestTempo = 1.0;
constexpr double kHighestTempo = 999.0;
constexpr double kLongestTail = 600.0;

// Accepts what strtod reads, so "4.41e4" is 44100, but the whole text must be used up: "44100Hz"
// fails. Both bounds are included, and value is left alone on failure.
bool parseNumber(const std::string& text, double lowest, double highest, double& value)
{
    // strtod would stop at the start of an empty text, which is also its end, and the text would
    // pass as 0.
    if (text.empty())
        return false;
    // strtod sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The test for finite values is needed for "nan", which compares false with both bounds and
    // would slip through.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed < lowest ||
        parsed > highest)
        return false;
    value = parsed;
    return true;
}

// Writes bounds without needless decimals, for the error messages.
std::string range(double lowest, double highest)
{
    auto text = [](double v) {
        std::string s = std::to_string(v);
        // std::to_string gives six decimals: "8000.000000" becomes "8000." here and "8000" below.
        // The point stops the erasing, so the zeros of 8000 itself stay, and 0 comes out as "0".
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    };
    return text(lowest) + " to " + text(highest);
}

// Takes two whole numbers around the first comma: "12,34" gives x 12 and y 34, while "1.5,2" and
// "1,2,3" fail. The click is written only when both parts are good. The upper bound 16383 is
// repeated in the message for --editor-click.
bool parseClick(const std::string& text, EditorClick& click)
{
    const size_t comma = text.find(',');
    double x = 0.0, y = 0.0;
    if (comma == std::string::npos || !parseNumber(text.substr(0, comma), 0.0, 16383.0, x) ||
        !parseNumber(text.substr(comma + 1), 0.0, 16383.0, y) || x != std::floor(x) || y != std::floor(y))
        return false;
    click.x = int(x);
    click.y = int(y);
    return true;
}

}  // namespace

// The defaults named here are written by hand and must agree with the initial values in
// HostOptions.
const char* hostUsage()
{
    return "Usage: quorvel-host [options]\n"
           "Loads the plug-in module as a VST2 or VST3 host does, prints its description and\n"
           "renders a MIDI file (or a built-in demo sequence) to a 32-bit float WAV file.\n"
           "\n"
           "  --format FORMAT    vst2 or vst3 (default: vst2)\n"
           "  --module PATH      plug-in module, or for VST3 its bundle (default: quorvel.so,\n"
           "                     for VST3 quorvel.vst3, beside this program)\n"
           "  --midi PATH        Standard MIDI File to render (default: the demo sequence)\n"
           "  --out PATH         WAV file to write (default: quorvel-render.wav)\n"
           "  --tour FOLDER      render the factory tour instead: one preset of each folder below\n"
           "                     FOLDER (an installed expansion's \"presets\"), 4 s each\n"
           "  --all-pairs        write all output pairs instead of the main pair\n"
           "  --rate HZ          sample rate, 8000 to 384000 (default: 44100)\n"
           "  --block FRAMES     host block size, 1 to 16384 (default: 512)\n"
           "  --tempo BPM        tempo for the whole render, 1 to 999 (default: the sequence's)\n"
           "  --stopped          report the transport as stopped\n"
           "  --tail SECONDS     render this long after the last event, 0 to 600 (default: 2)\n"
           "  --load-state PATH  load this state (VST2 chunk, VST3 component stream) first\n"
           "  --save-state PATH  save the state after rendering\n"
           "  --describe         print the description only, render nothing\n"
           "  --editor-screenshot PATH\n"
           "                     open the editor on the X display and write what it shows as\n"
           "                     a PNG file instead of rendering; VST3 runs it through a\n"
           "                     host run loop (descriptors and timers)\n"
           "  --editor-click X,Y before the screenshot, click the editor at this pixel once its\n"
           "                     picture holds still (repeat for more clicks, made in turn)\n"
           "  --help             print this text\n";
}

bool parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasInlineValue = false;
        // Both "--rate 48000" and "--rate=48000" work. The split is at the first equals sign, so
        // "--out=a=b.wav" gives the path "a=b.wav".
        if (const size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasInlineValue = true;
        }
        // Without an inline value this moves i on to the next argument, so the outer loop does not
        // read that value as an option. It may be called only once per option.
        const auto takeValue = [&]() {
            if (hasInlineValue)
                return true;
            if (i + 1 >= arguments.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        // Flags refuse an inline value, so "--describe=no" is an error instead of switching the
        // description on.
        const auto flag = [&](bool& target) {
            if (hasInlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // Refuses an empty path, since an empty string in HostOptions stands for the default or
        // for an option not given.
        const auto path = [&](std::string& target) {
            if (!takeValue())
                return false;
            if (value.empty()) {
                error = "option " + name + " needs a path";
                return false;
            }
            target = value;
            return true;
        };
        // The target keeps its old value when the number is refused, so callers can pass a field
        // of options directly.
        const auto number = [&](double lowest, double highest, double& target) {
            if (!takeValue())
                return false;
            if (!parseNumber(value, lowest, highest, target)) {
                error = "option " + name + " takes a number from " + range(lowest, highest) + ", not '" +
                        value + "'";
                return false;
            }
            return true;
        };

        // Stays false when no name matches, which makes an unknown option fail at the end of the
        // chain.
        bool ok = false;
        if (name == "--format") {
            ok = takeValue();
            if (ok && value == "vst2")
                options.format = PluginFormat::kVst2;
            else if (ok && value == "vst3")
                options.format = PluginFormat::kVst3;
            else if (ok) {
                error = "option --format takes vst2 or vst3, not '" + value + "'";
                ok = false;
            }
        } else if (name == "--module")
            ok = path(options.modulePath);
        else if (name == "--midi")
            ok = path(options.midiPath);
        else if (name == "--tour")
            ok = path(options.tourFolder);
        else if (name == "--out")
            ok = path(options.outputPath);
        else if (name == "--load-state")
            ok = path(options.loadStatePath);
        else if (name == "--save-state")
            ok = path(options.saveStatePath);
        else if (name == "--rate")
            ok = number(kLowestSampleRate, kHighestSampleRate, options.sampleRate);
        else if (name == "--block") {
            // Numbers are read as double, so 512.5 passes the range check and has to be refused
            // separately. After a failure the block size may be 0, but the function then returns
            // false.
            double frames = 0.0;
            ok = number(1.0, kLargestBlock, frames);
            if (ok && frames != std::floor(frames)) {
                error = "option --block takes a whole number of frames, not '" + value + "'";
                ok = false;
            }
            options.blockSize = static_cast<int32_t>(frames);
        } else if (name == "--tempo") {
            // The option is a std::optional, set only for a good number; left empty, it keeps the
            // sequence's own tempo.
            double tempo = 0.0;
            ok = number(kLowestTempo, kHighestTempo, tempo);
            if (ok)
                options.tempo = tempo;
        } else if (name == "--tail")
            ok = number(0.0, kLongestTail, options.tailSeconds);
        else if (name == "--stopped") {
            // The option has the opposite sense of the field, so the flag goes through a local and
            // is inverted.
            bool stopped = false;
            ok = flag(stopped);
            options.playing = !stopped;
        } else if (name == "--all-pairs")
            ok = flag(options.allPairs);
        else if (name == "--editor-screenshot")
            ok = path(options.editorScreenshotPath);
        else if (name == "--editor-click") {
            // Clicks add up in the order given, whereas repeating an option with a single value
            // replaces the earlier one.
            EditorClick click;
            ok = takeValue();
            if (ok && parseClick(value, click))
                options.editorClicks.push_back(click);
            else if (ok) {
                error = "option --editor-click takes X,Y in the editor's pixels, 0 to 16383, not '" + value + "'";
                ok = false;
            }
        } else if (name == "--describe")
            ok = flag(options.describeOnly);
        else if (name == "--help" || name == "-h")
            ok = flag(options.help);
        else
            error = "unknown option '" + arguments[i] + "'";
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace quorvelhost
