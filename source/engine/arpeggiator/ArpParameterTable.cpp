#include "source/engine/arpeggiator/ArpParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Truncated towards zero; saturated well inside int range, since a host may store any
// normalised value.
int32_t truncated(double x)
{
    if (!(x == x))
        return 0;
    return static_cast<int32_t>(std::clamp(x, -1e9, 1e9));
}

// clang-format off
const ParamDescriptorRow kRows[kNumArpParams] = {
    {"ARP_%i_Speed", "ARP%i Speed", "ARP%iSpd.", "Arp %i speed",
     0, 26, 4, 0, 1, 0, true, nullptr, nullptr, 0, 1, 0, nullptr, ""},
    {"ARP_%i_Octaves", "ARP%i Octaves", "ARP%iOct.", "Arp %i octaves",
     0, 3, 0, 0, 1, 1, true, formatArpOctaves, nullptr, 0, 3, 0, nullptr, ""},
    {"ARP_%i_Gate", "ARP%i Gate Time", "ARP%iGt", "Arp %i gate",
     0, 1, 1, 1, 6, 2, true, nullptr, nullptr, 0, 4, 0, nullptr, ""},
    {"ARP_%i_PattLen", "ARP%i Pattern Length", "ARP%iPLn", "Arp %i pattern length",
     2, 32, 16, 16, 1, 3, true, nullptr, nullptr, 0, 5, 0, nullptr, ""},
    {"ARP_%i_PattIndex", "ARP%i Pattern Index", "ARP%iPIndex", "Arp %i pattern index",
     0, 3, 0, 0, 1, 4, true, nullptr, nullptr, 0, 6, 0, nullptr, ""},
    {"ARP_%i_Mode", "ARP%i Mode", "ARP%iMode.", "Arp %i Mode",
     0, 7, 0, 0, 1, 5, false, nullptr, nullptr, 0, 0, 0, nullptr, ""},
    {"ARP_%i_StartNote", "ARP%i StartNote", "ARP%iStartNote.", "Arp %i Start Note",
     0, 127, 0, 0, 1, 6, false, nullptr, nullptr, 0, 0, 0, nullptr, ""},
    {"ARP_%i_EndNote", "ARP%i EndNote", "ARP%iEndNote.", "Arp %i End Note",
     0, 127, 127, 127, 1, 7, false, nullptr, nullptr, 0, 0, 0, nullptr, ""},
    {"ARP_%i_VeloMode", "ARP%i Velocity Mode", "ARP%iVeloMode", "Arp %i Velocity Mode",
     0, 3, 0, 0, 1, 8, false, nullptr, nullptr, 0, 0, 0, nullptr, ""},
    {"ARP_%i_Enabled", "ARP%i Enabled", "ARP%iEnabled", "Arp %i Enabled",
     0, 1, 1, 1, 10, 9, true, nullptr, nullptr, 0, -1, 0, nullptr, ""},
    {"ARP_%i_VeloAmount", "ARP%i Velocity Amount", "ARP%iVeloAmount", "Arp %i Velo Amount",
     0, 1, 1, 1, 6, 10, true, nullptr, nullptr, 0, -1, 0, nullptr, ""},
    {"ARP_%i_Humanize", "ARP%i Humanize", "ARP%iHumanize", "Arp %i Humanize",
     0, 1, 0, 0, 6, 11, true, nullptr, nullptr, 0, -1, 0, nullptr, ""},
    {"ARP_%i_Shift", "ARP%i Shift", "ARP%iShift", "Arp %i Shift",
     0, 2, 1, 1, 1, 12, true, formatArpShift, nullptr, 0, -1, 0, nullptr, ""},
    {"ARP_%i_StrumStrgth", "ARP%i Strum Strength", "ARP%iStrmStrh", "Arp %i Strum Strength",
     0, 1, 1, 1, 6, 13, true, nullptr, nullptr, 0, -1, 0, nullptr, ""},
};
// clang-format on

}  // namespace

const param_descriptor_t* arpParameterTable()
{
    // Speed, octaves and pattern length play whole steps.
    static const ParamDescriptorTable<kNumArpParams> descriptors(
        kRows, {{0, kParamWholeSteps}, {1, kParamWholeSteps}, {3, kParamWholeSteps}});
    return descriptors.rows;
}

void formatArpOctaves(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    std::snprintf(buffer, kParamTextCapacity, "%i", truncated(double(value) + 1.02));
}

void formatArpShift(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    std::snprintf(buffer, kParamTextCapacity, "%i", truncated(12.0 * value + 0.02) - 12);
}

namespace {

const char* const kSpeedNames[kNumArpSpeeds] = {
    "1/256",  "1/128",  "1/64",  "1/32",  "1/16",  "1/8",  "1/4",  "1/2",  "1/1",
    "1/256D", "1/128D", "1/64D", "1/32D", "1/16D", "1/8D", "1/4D", "1/2D", "1/1D",
    "1/256T", "1/128T", "1/64T", "1/32T", "1/16T", "1/8T", "1/4T", "1/2T", "1/1T"};

const char* const kModeNames[] = {"Up", "Down", "Alternate", "Alternate2", "Order", "Random", "Poly", "Chords"};
const char* const kVelocityModeNames[] = {"First Note", "Last Note", "Each Note", "Lowest Note"};
const int32_t kModeCount = 8;
const int32_t kVelocityModeCount = 4;

}  // namespace

const char* const* getArpSpeedNames() { return kSpeedNames; }
int32_t getArpSpeedCount() { return kNumArpSpeeds; }

double arpSpeedFraction(int32_t i)
{
    i = std::clamp(i, 0, kNumArpSpeeds - 1);
    // Straight 1/256 doubling up to 1/1; dotted 1.5 times, triplets 2/3 times the straight one.
    const double straight = std::ldexp(1.0, (i % 9) - 8);
    if (i < 9)
        return straight;
    if (i < kFirstArpTripletSpeed)
        return straight * 1.5;
    return straight * 2.0 / 3.0;
}

const char* const* getArpModeNames() { return kModeNames; }
int32_t getArpModeCount() { return kModeCount; }
const char* const* getArpVelocityModeNames() { return kVelocityModeNames; }
int32_t getArpVelocityModeCount() { return kVelocityModeCount; }
