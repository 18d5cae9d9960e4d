/*
 * Ranks modulation menu groups by matching their names against ordered prefix lists, where a lower
 * index sorts earlier. Source groups need one rank; target groups are first reduced to a
 * TargetGroupPlace, which the comparison then reads without touching the name again. A name that
 * matches nothing ranks -1 and so lands ahead of the ranked ones.
 */
#include "source/modmatrix/ModGroupOrder.h"

#include <cctype>
#include <cstring>

namespace {

// The array order is the menu order. Entries must be in upper case, since only the group name is
// converted before comparing.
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

// Whether the text from the given position begins with the prefix; with ignoreCase the text is
// read in upper case (against the upper-case lists). No copies: the menus' sorts ask this for
// every pair they compare.
bool beginsWithAt(const std::string& text, size_t from, const char* prefix, bool ignoreCase)
{
    const size_t length = std::strlen(prefix);
    // Testing from first keeps the unsigned subtraction from wrapping when the name is shorter
    // than the starting position.
    if (from > text.size() || text.size() - from < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        // Going through unsigned char matters because toupper is undefined for negative values
        // other than EOF.
        const auto c = static_cast<unsigned char>(text[from + i]);
        if ((ignoreCase ? static_cast<char>(std::toupper(c)) : static_cast<char>(c)) != prefix[i])
            return false;
    }
    return true;
}

template <size_t N>
int rankAt(const std::string& text, size_t from, const char* const (&list)[N], bool ignoreCase)
{
    for (size_t i = 0; i < N; ++i)
        if (beginsWithAt(text, from, list[i], ignoreCase))
            return static_cast<int>(i);
    return -1;
}

// Ranked by the upper-case name.
template <size_t N>
int upperCaseRank(const std::string& name, const char* const (&list)[N])
{
    return rankAt(name, 0, list, true);
}

// Drum groups are "Drums|<part>" and oscillator groups "OSC %i|<page>": the part after the
// sixth character decides, as written.
template <size_t N>
int partRank(const std::string& name, const char* const (&list)[N])
{
    if (name.size() < 6)
        return -1;
    // "Drums|Snare 1" is read from "Snare 1" and gets 10 in the drum list; "OSC 2|FM/AM" gets 2 in
    // the page list.
    return rankAt(name, 6, list, false);
}

}  // namespace

// Unlike the menu ranks this match is case-sensitive. The first matching entry wins, so a longer
// prefix must precede a shorter one that it begins with.
int rankByPrefix(const std::string& text, const char* const* list, int count)
{
    for (int i = 0; i < count; ++i)
        if (text.rfind(list[i], 0) == 0)
            return i;
    return -1;
}

int sourceGroupPlace(const std::string& name) { return upperCaseRank(name, kSourcePrefixes); }

bool sourceGroupGoesBefore(const std::string& a, const std::string& b)
{
    return sourceGroupPlace(a) < sourceGroupPlace(b);
}

// Both sub-ranks are computed for every name, but they count only when the two names compared
// carry the same flag.
TargetGroupPlace targetGroupPlace(const std::string& name)
{
    return {.drums = beginsWithAt(name, 0, "DRUMS", true),
            .oscillator = beginsWithAt(name, 0, "OSC", true),
            .drumPart = partRank(name, kDrumParts),
            .oscillatorPage = partRank(name, kOscillatorPages),
            .rank = upperCaseRank(name, kTargetPrefixes)};
}

bool targetGroupGoesBefore(const TargetGroupPlace& a, const TargetGroupPlace& b)
{
    // Two drum groups compare by part alone, and two oscillator groups by page alone: "OSC
    // 2|General" precedes "OSC 1|Sample", while equal pages tie and a stable sort keeps their
    // order. Mixed pairs fall through to the main rank.
    if (a.drums && b.drums)
        return a.drumPart < b.drumPart;
    if (a.oscillator && b.oscillator)
        return a.oscillatorPage < b.oscillatorPage;
    return a.rank < b.rank;
}

bool targetGroupGoesBefore(const std::string& a, const std::string& b)
{
    return targetGroupGoesBefore(targetGroupPlace(a), targetGroupPlace(b));
}
