#include "source/modmatrix/ModGroupOrder.h"

#include <cctype>
#include <cstring>

namespace {

const char* const kSourcePrefixes[] = {
    "MACRO", "OSC", "AMP", "ARPEGIATOR", "STEP SQ", "PITCH", "LFO", "MOD", "MATH", "AUTOMATION", "MIDI",
};

const char* const kTargetPrefixes[] = {
    "GLOBAL/MACRO", "OSC",    "DRUMS", "AMP",     "FILTER",    "ARPEGGIATOR",   "STEP SEQUENCER", "PITCH", "LFO",
    "MOD ENVELOPE", "SHAPER", "MIXER", "FX",      "SEND FX",   "MASTER FX",     "MASTER FILTER",  "MOD MATRIX SLOT",
};

const char* const kDrumParts[] = {
    "ALL",    "Crash",   "Open HH", "Ride",     "Closed HH 2", "Perc 2",   "Closed HH 1",
    "Perc 1", "Snare 2", "Claps",   "Snare 1",  "Rimshot",     "Bassdrum", "DrumSQ",
};

const char* const kOscillatorPages[] = {
    "General", "Shape/Transform", "FM/AM", "Spectral", "Wavetable/Resample", "Sample", "B-Saw", "Chorder", "Send", "Route",
};

template <size_t N>
int rankIn(const std::string& text, const char* const (&list)[N])
{
    return rankByPrefix(text, list, static_cast<int>(N));
}

std::string upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Drum groups are "Drums|<part>" and oscillator groups "OSC %i|<page>": the part after the
// sixth character decides.
template <size_t N>
int partRank(const std::string& name, const char* const (&list)[N])
{
    if (name.size() < 6)
        return -1;
    return rankIn(name.substr(6), list);
}

}  // namespace

int rankByPrefix(const std::string& text, const char* const* list, int count)
{
    for (int i = 0; i < count; ++i)
        if (beginsWith(text, list[i]))
            return i;
    return -1;
}

bool sourceGroupGoesBefore(const std::string& a, const std::string& b)
{
    return rankIn(upper(a), kSourcePrefixes) < rankIn(upper(b), kSourcePrefixes);
}

bool targetGroupGoesBefore(const std::string& a, const std::string& b)
{
    const std::string upperA = upper(a);
    const std::string upperB = upper(b);
    if (beginsWith(upperA, "DRUMS") && beginsWith(upperB, "DRUMS"))
        return partRank(a, kDrumParts) < partRank(b, kDrumParts);
    if (beginsWith(upperA, "OSC") && beginsWith(upperB, "OSC"))
        return partRank(a, kOscillatorPages) < partRank(b, kOscillatorPages);
    return rankIn(upperA, kTargetPrefixes) < rankIn(upperB, kTargetPrefixes);
}
