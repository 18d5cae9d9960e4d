/*
 * Prints what a VST2 plug-in says about itself and measures how loud its render is.
 * printDescription queries the open plug-in through VstHost and lays the answers out as a table.
 * PairLevels is reset with the channel count, fed block by block through add, and read at the end
 * by printLevels, which turns peak and RMS into decibels. One overload of printLevels asks the
 * plug-in for the pair names and passes them to the other, which needs no VstHost.
 */
#include "tools/quorvel-host/HostReport.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace quorvelhost {

namespace {

// Caps the parameter list: with 20 parameters, 16 lines are printed and then "... and 4 more".
constexpr int32_t kParametersListed = 16;

const char* const kPluginCanDo[] = {
    "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstEvents",
    "sendVstMidiEvent", "bypass", "offline", "midiProgramNames",
};

// The attribute lets the compiler check the arguments against the pattern, which is argument 1,
// with the values starting at argument 2.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The result is cut to 511 characters, as vsnprintf keeps one byte for the terminator. The module
// path and the plug-in's own name texts are therefore streamed directly in printDescription.
std::string format(const char* pattern, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof(text), pattern, arguments);
    va_end(arguments);
    return text;
}

// Reads the id from its highest byte down and shows bytes outside printable ASCII as dots:
// 0x41624364 gives "AbCd" and 0x41420001 gives "AB..".
std::string fourCharacters(int32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((uint32_t(id) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '.';
    }
    return text;
}

const char* categoryName(intptr_t category)
{
    switch (category) {
    case kPlugCategUnknown: return "unknown";
    case kPlugCategEffect: return "effect";
    case kPlugCategSynth: return "instrument";
    case kPlugCategAnalysis: return "analysis";
    case kPlugCategMastering: return "mastering";
    case kPlugCategSpacializer: return "spatialiser";
    case kPlugCategRoomFx: return "room effect";
    case kPlugSurroundFx: return "surround effect";
    case kPlugCategRestoration: return "restoration";
    case kPlugCategOfflineProcess: return "offline process";
    case kPlugCategShell: return "shell";
    case kPlugCategGenerator: return "generator";
    default: return "other";
    }
}

// A canDo answer has three outcomes: positive is yes, negative is no, and zero means the plug-in
// does not say.
const char* canDoAnswer(intptr_t answer)
{
    if (answer > 0)
        return "yes";
    return answer < 0 ? "no" : "don't know";
}

// Joins the names of the bits that are set, in table order: an instrument with an editor gives
// "editor, synth". Bits outside the table are not shown.
std::string flagList(int32_t flags)
{
    const struct {
        int32_t bit;
        const char* name;
    } names[] = {
        {effFlagsHasEditor, "editor"},         {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},     {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no-tail"},    {effFlagsCanDoubleReplacing, "double"},
    };
    std::string text;
    for (const auto& name : names)
        if (flags & name.bit)
            text += (text.empty() ? "" : ", ") + std::string(name.name);
    return text.empty() ? "none" : text;
}

// Gives an empty name when the plug-in does not describe the output.
std::string outputName(VstHost& host, int32_t index)
{
    VstPinProperties pin{};
    if (host.dispatch(effGetOutputProperties, index, 0, &pin) != 1)
        return "";
    // The plug-in may have filled the whole array, so the last byte is forced to zero before the
    // label is read as a string.
    pin.label[sizeof(pin.label) - 1] = 0;
    return pin.label;
}

}  // namespace

// Full scale, 1.0, gives "0.0" and 0.5 gives "-6.0".
std::string decibels(double linear)
{
    // Written as a negation so that NaN also ends here, along with zero and negative values, for
    // which the logarithm has no finite result.
    if (!(linear > 0.0))
        return "-inf";
    return format("%.1f", 20.0 * std::log10(linear));
}

// Must run before add, which relies on the channel count and the pairs set here. The count rounds
// up, so 5 channels make 3 pairs and the last one holds a single channel.
void PairLevels::reset(int32_t channels)
{
    channels_ = channels;
    pairs_.assign(size_t((channels + 1) / 2), Pair{});
    nonFinite_ = 0;
}

// Adds one block to the running totals. channels must have as many pointers as reset was told,
// each to at least frames samples. Channels 0 and 1 go to pair 0, 2 and 3 to pair 1.
void PairLevels::add(const float* const* channels, int32_t frames)
{
    for (int32_t channel = 0; channel < channels_; ++channel) {
        Pair& pair = pairs_[size_t(channel / 2)];
        const float* samples = channels[channel];
        for (int32_t i = 0; i < frames; ++i) {
            const float sample = samples[i];
            // Counted but kept out of the totals: a single NaN would turn the sum of squares into
            // NaN for the rest of the render.
            if (!std::isfinite(sample)) {
                ++nonFinite_;
                continue;
            }
            pair.peak = std::max(pair.peak, std::fabs(sample));
            pair.sumOfSquares += double(sample) * double(sample);
        }
        // Grows once per channel, so a stereo block of 512 frames adds 1024 and the RMS is the
        // mean over both sides.
        pair.samples += frames;
    }
}

// With one side at a constant 1.0 and the other at zero, this gives the root of one half, about
// 0.707, printed as "-3.0". A pair without samples gives 0, printed as "-inf".
double PairLevels::rms(int32_t pair) const
{
    const Pair& p = pairs_[size_t(pair)];
    return p.samples ? std::sqrt(p.sumOfSquares / double(p.samples)) : 0.0;
}

// One sample that is not finite is enough to make the render count as not silent, whatever the
// peaks are.
bool PairLevels::isSilent() const
{
    // The engine's DC stage keeps its state out of the denormal range with a tiny offset, so a
    // silent engine leaves values near 1e-16 on the main pair.
    return nonFinite_ == 0 &&
           std::all_of(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.peak < kSilenceFloor; });
}

void printDescription(VstHost& host, const std::string& modulePath, bool listOutputs, std::ostream& out)
{
    AEffect* effect = host.getEffect();
    const intptr_t category = host.dispatch(effGetPlugCategory);
    const int32_t vendorVersion = static_cast<int32_t>(host.dispatch(effGetVendorVersion));
    out << "Module:          " << modulePath << "\n";
    out << "Effect name:     " << host.dispatchText(effGetEffectName) << "\n";
    out << "Vendor:          " << host.dispatchText(effGetVendorString) << "\n";
    out << "Product:         " << host.dispatchText(effGetProductString) << "\n";
    out << format("Vendor version:  %d (0x%X)\n", vendorVersion, unsigned(vendorVersion));
    out << format("Unique id:       '%s' (0x%08X)\n", fourCharacters(effect->uniqueID).c_str(),
                  unsigned(effect->uniqueID));
    out << format("Category:        %s (%d)\n", categoryName(category), int(category));
    out << format("Inputs:          %d\n", effect->numInputs);
    out << format("Outputs:         %d (%d stereo pairs)\n", effect->numOutputs, effect->numOutputs / 2);
    out << format("Parameters:      %d\n", effect->numParams);
    out << format("Programs:        %d\n", effect->numPrograms);
    out << format("Latency:         %d frames\n", effect->initialDelay);
    out << "Flags:           " << flagList(effect->flags) << "\n";
    out << format("MIDI channels:   %d in, %d out\n", int(host.dispatch(effGetNumMidiInputChannels)),
                  int(host.dispatch(effGetNumMidiOutputChannels)));
    out << format("VST version:     %d\n", int(host.dispatch(effGetVstVersion)));
    ERect* rect = nullptr;
    // The rectangle is used only when the call reports success and has also set the pointer.
    if (host.dispatch(effEditGetRect, 0, 0, &rect) && rect)
        out << format("Editor:          %d x %d\n", rect->right - rect->left, rect->bottom - rect->top);
    out << "Can do:";
    // Starts a new row before every fourth entry, so the row break comes from the index and not
    // from the names.
    for (size_t i = 0; i < std::size(kPluginCanDo); ++i)
        out << (i % 4 == 0 ? "\n  " : ", ") << kPluginCanDo[i] << " " << canDoAnswer(host.canDo(kPluginCanDo[i]));
    out << "\n";

    if (listOutputs) {
        out << "Output pairs:\n";
        // Pairs are printed from 1, and each is named after its first output: pair 3 is read from
        // output 4.
        for (int32_t pair = 0; pair < effect->numOutputs / 2; ++pair)
            out << format("  %2d  %s\n", pair + 1, outputName(host, pair * 2).c_str());
    }

    if (effect->numParams > 0) {
        out << "Parameters (name, value, unit):\n";
        const int32_t listed = std::min(effect->numParams, kParametersListed);
        for (int32_t index = 0; index < listed; ++index)
            out << format("  %4d  %-24s %s %s\n", index, host.dispatchText(effGetParamName, index).c_str(),
                          host.dispatchText(effGetParamDisplay, index).c_str(),
                          host.dispatchText(effGetParamLabel, index).c_str());
        if (effect->numParams > listed)
            out << format("  ... and %d more\n", effect->numParams - listed);
    }
}

void printLevels(VstHost& host, const PairLevels& levels, std::ostream& out)
{
    std::vector<std::string> names;
    for (int32_t pair = 0; pair < levels.pairCount(); ++pair)
        names.push_back(outputName(host, pair * 2));
    printLevels(names, levels, out);
}

// The names may be fewer than the pairs; the rest get an empty column. Both decibel columns are
// passed as text so that "-inf" lines up with the numbers.
void printLevels(const std::vector<std::string>& pairNames, const PairLevels& levels, std::ostream& out)
{
    out << "Levels per output pair (dBFS):\n";
    out << format("  %2s  %-18s %8s %8s\n", "", "output", "peak", "RMS");
    for (int32_t pair = 0; pair < levels.pairCount(); ++pair)
        out << format("  %2d  %-18s %8s %8s\n", pair + 1,
                      size_t(pair) < pairNames.size() ? pairNames[size_t(pair)].c_str() : "",
                      decibels(levels.peak(pair)).c_str(), decibels(levels.rms(pair)).c_str());
    if (levels.nonFiniteSamples() > 0)
        out << format("WARNING: %lld output samples are not finite (NaN or infinite).\n",
                      static_cast<long long>(levels.nonFiniteSamples()));
    // The figure in this text has to agree with kSilenceFloor, which decides the answer. A silent
    // render can still list a peak such as -320.0, the decibel value of 1e-16.
    if (levels.isSilent())
        out << "The render is silent: no sample of any output pair reaches -200 dBFS.\n";
}

}  // namespace quorvelhost
