/*
 * Supplies the descriptors of the drum sequencer's host parameters and the text shown for Speed.
 * The Speed row names getStepLengthText as its text function, so its range of 0 to 7 and the list
 * of step lengths must stay in step.
 */
#include "source/engine/drumkit/DrumSequencerParameterTable.h"

#include <cstdio>

namespace {

// The index is the Speed value itself, so reordering would change what stored values display.
const char* const kStepLengthTexts[] = {"1/16", "1/8", "1/16T", "1/8T", "1/32", "1/4", "1/32T", "1/4T"};

// clang-format off
const ParamDescriptorRow kRows[kNumDrumSequencerParams] = {
    {"SEQ_Enabled", "DrumSQ Enabled", "DrumSQ Enabled", "Drum Sequencer Enabled",
     0, 1, 1, 1, 10, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SEQ_(null)_Length", "DrumSQ Length", "DrumSQ Length.", "Drum Sequencer Length",
     1, 16, 16, 16, 1, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SEQ_(null)_Speed", "DrumSQ Speed", "DrumSQ Speed", "Drum Sequencer Speed",
     0, 7, 0, 0, 1, 2, true, getStepLengthText, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SEQ_(null)_null_Velocity", "DrumSQ Velocity", "DrumSQ Velocity", "Drum Sequencer Velocity",
     0, 1, 1, 1, 6, 3, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* drumSequencerParameterTable()
{
    // Built once, on the first call; the returned pointer stays valid until program exit.
    static const ParamDescriptorTable<kNumDrumSequencerParams> descriptors(kRows);
    return descriptors.rows;
}

void getStepLengthText(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    // Absorbs float error below a whole number: 2.99 becomes 3.01 and shows "1/8T", not "1/16T".
    const float position = value + 0.02f;
    // The cast truncates toward zero, so -0.48 would turn into 0 and show "1/16"; -1 gives empty
    // text instead.
    const int32_t index = position >= 0.0f ? int32_t(position) : -1;
    const int32_t count = int32_t(sizeof kStepLengthTexts / sizeof kStepLengthTexts[0]);
    std::snprintf(buffer, kParamTextCapacity, "%s", index >= 0 && index < count ? kStepLengthTexts[index] : "");
}
