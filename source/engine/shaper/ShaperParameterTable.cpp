/*
 * Describes one shaper's host parameters as rows of names, ranges and defaults, and writes the
 * text for frequency and Q values. The rows point to the two formatters, and the accessor hands
 * out one descriptor table built from the rows.
 */
#include "source/engine/shaper/ShaperParameterTable.h"

#include <cstdio>

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumShaperParams] = {
    {"SHP_%i_Level", "SHP%i Drive", "SHP%iDrv", "Shaper %i level",
     0, 1, 0, 0, 6, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_EQ1Gain", "SHP%i EQ1 Gain", "SHP%ign", "Shaper %i EQ1 gain",
     -1, 1, 0, 0, 6, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_EQ1Freq", "SHP%i EQ1 Freq", "SHP%ieq1frq.", "SHP %i EQ1 freq.",
     kShaperFrequencyMin, kShaperFrequencyMax, 1000, 1000, 8, 2, true, formatShaperFrequency, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_EQ1Q", "SHP%i EQ1 Q", "SHP%ieq1q.", "SHP %i EQ1 Q",
     -1, 1, 0, 0, 0, 3, true, formatShaperQ, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_EQ2Gain", "SHP%i EQ2 Gain", "SHP%ieq2gn", "SHP %i EQ2 gain",
     -1, 1, 0, 0, 6, 4, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_EQ2Freq", "SHP%i EQ2 Freq", "SHP%ieq2frq", "SHP %i EQ2 freq.",
     kShaperFrequencyMin, kShaperFrequencyMax, 3000, 3000, 8, 5, true, formatShaperFrequency, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_EQ2Q", "SHP%i EQ2 Q", "SHP%ieq2q", "SHP %i EQ2 Q",
     -1, 1, 0, 0, 0, 6, true, formatShaperQ, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SHP_%i_Velo", "SHP%i DriveVelAmount", "SHP%iVelo2lvl", "Shaper %i Velo->Level",
     0, 1, 0, 0, 6, 7, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* shaperParameterTable()
{
    // Built from the rows on the first call; the language makes other threads wait until it is
    // done, and later calls return the same pointer.
    static const ParamDescriptorTable<kNumShaperParams> descriptors(kRows);
    return descriptors.rows;
}

void formatShaperFrequency(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    const double span = double(kShaperFrequencyMax) - kShaperFrequencyMin;
    const double position = (double(value) - kShaperFrequencyMin) / span;
    // Two squarings give the fourth power: a value of 8020 is position 0.5, so 0.0625 x 15960 + 40
    // = 1037.5 Hz, shown as 1038Hz.
    const double squared = position * position;
    std::snprintf(buffer, kParamTextCapacity, "%.0fHz", kShaperFrequencyMin + squared * squared * span);
}

void formatShaperQ(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    // The caller's buffer must hold kParamTextCapacity characters; longer text is cut there.
    std::snprintf(buffer, kParamTextCapacity, "%.3f", double(value));
}
