#include "source/engine/drumkit/DrumSequencerParameterTable.h"

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumDrumSequencerParams] = {
    {"SEQ_Enabled", "DrumSQ Enabled", "DrumSQ Enabled", "Drum Sequencer Enabled",
     0, 1, 1, 1, 10, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SEQ_(null)_Length", "DrumSQ Length", "DrumSQ Length.", "Drum Sequencer Length",
     1, 16, 16, 16, 1, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SEQ_(null)_Speed", "DrumSQ Speed", "DrumSQ Speed", "Drum Sequencer Speed",
     0, 7, 0, 0, 1, 2, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"SEQ_(null)_null_Velocity", "DrumSQ Velocity", "DrumSQ Velocity", "Drum Sequencer Velocity",
     0, 1, 1, 1, 6, 3, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* drumSequencerParameterTable()
{
    static const ParamDescriptorTable<kNumDrumSequencerParams> descriptors(kRows);
    return descriptors.rows;
}
