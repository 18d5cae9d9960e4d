/*
 * Checks which parameter cells of a preset holder are filled by its reset and which by its
 * construction alone. Two tables describe the cell groups by accessor, instance count and
 * descriptor table, and shared helpers overwrite the cells or compare them with the normalised
 * initial values. Values are planted before each reset, so a cell that it skips, or one that it
 * touches against the rule, is seen. Some literal values then check the descriptor tables
 * themselves.
 */
#include "source/presets/CQuorvelPreset.h"

#include <gtest/gtest.h>

#include <memory>

#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"

namespace {

// One group of cells. The helpers walk instances * count floats from the pointer that first
// returns, so a row of the holder's array has to be exactly count wide; with a wider row the index
// would drift from the second instance on.
struct Cells {
    const char* name;
    float* (*first)(CQuorvelPreset&);
    int32_t instances;
    const param_descriptor_t* table;
    int32_t count;
};

// The tables the reset fills, then those only the holder's construction fills.
const Cells kResetCells[] = {
    {"master filter", [](CQuorvelPreset& p) { return p.masterFilterParams; }, 1, CMasterFilter::descriptorTable(),
     CMasterFilter::kNumParams},
    {"mixer", [](CQuorvelPreset& p) { return p.mixerParams; }, 1, CMasterMixer::descriptorTable(),
     CMasterMixer::kNumParams},
    {"LFOs", [](CQuorvelPreset& p) { return &p.lfoParams[0][0]; }, 4, lfoParameterTable(), kNumLFOParams},
    {"waveshapers", [](CQuorvelPreset& p) { return &p.shaperParams[0][0]; }, 4, shaperParameterTable(),
     kNumShaperParams},
    {"arpeggiators", [](CQuorvelPreset& p) { return &p.arpParams[0][0]; }, 8, arpParameterTable(), kNumArpParams},
    {"drum kit", [](CQuorvelPreset& p) { return &p.drumKitParams[0][0]; }, 12, CDrumKitModule::descriptorTable(),
     CDrumKitModule::kNumSlotParams},
};
const Cells kConstructionCells[] = {
    {"mod envelopes", [](CQuorvelPreset& p) { return &p.modEnvParams[0][0]; }, 8, modEnvelopeParameterTable(),
     kNumModEnvelopeParams},
    {"trance gates", [](CQuorvelPreset& p) { return &p.tranceGateParams[0][0]; }, 8, tranceGateParameterTable(),
     kNumTranceGateParams},
    {"drum sequencer", [](CQuorvelPreset& p) { return p.drumSeqParams; }, 1, drumSequencerParameterTable(),
     kNumDrumSequencerParams},
};

void fill(CQuorvelPreset& preset, const Cells& cells, float value)
{
    float* first = cells.first(preset);
    for (int32_t i = 0; i < cells.instances * cells.count; ++i)
        first[i] = value;
}

void expectInitial(CQuorvelPreset& preset, const Cells& cells)
{
    SCOPED_TRACE(cells.name);
    const float* first = cells.first(preset);
    // Row k of instance m lies at m * count + k, and the same table row k applies to all
    // instances.
    for (int32_t m = 0; m < cells.instances; ++m)
        for (int32_t k = 0; k < cells.count; ++k)
            EXPECT_FLOAT_EQ(first[m * cells.count + k], cells.table[k].toNormalized(cells.table[k].initialValue))
                << "instance " << m << " row " << k;
}

TEST(CQuorvelPreset, ResetPutsTheModuleCellsAtTheirInitialValues)
{
    auto preset = std::make_unique<CQuorvelPreset>(nullptr);
    // -7 lies outside the normalised range 0..1, so a cell that the reset leaves out cannot pass
    // as an initial value.
    for (const Cells& cells : kResetCells)
        fill(*preset, cells, -7.0f);
    preset->reset(2);
    for (const Cells& cells : kResetCells)
        expectInitial(*preset, cells);

    EXPECT_FLOAT_EQ(preset->masterFilterParams[1], 1.0f);          // cutoff: initial 1, host default 0
    // The range -12..12 puts 0 dB at (0 + 12) / 24 = 0.5. The EQ row below works the same way:
    // (1000 - 40) / (16000 - 40) = 960 / 15960.
    EXPECT_FLOAT_EQ(preset->masterFilterParams[6], 0.5f);          // gain 0 dB of -12..12
    EXPECT_FLOAT_EQ(preset->mixerParams[0], 0.5f);                 // gain 1 of 0..2
    EXPECT_FLOAT_EQ(preset->arpParams[7][0], 4.0f / 26.0f);        // speed 1/16, host default 1/256
    EXPECT_FLOAT_EQ(preset->drumKitParams[11][4], 0.5f);           // delay 0 of -1000..1000
    EXPECT_FLOAT_EQ(preset->shaperParams[3][2], 960.0f / 15960.0f);  // EQ1 1000 Hz, linear in its range
    EXPECT_FLOAT_EQ(preset->lfoParams[2][0], 1.0f / 19.0f);        // shape: sine
}

TEST(CQuorvelPreset, ConstructionFillsWhatTheResetLeavesToTheInitPreset)
{
    auto preset = std::make_unique<CQuorvelPreset>(nullptr);
    for (const Cells& cells : kConstructionCells)
        expectInitial(*preset, cells);
    EXPECT_FLOAT_EQ(preset->modEnvParams[0][4], 0.8f);           // mode 4 ("OSC") of 0..5
    EXPECT_FLOAT_EQ(preset->tranceGateParams[7][1], 2.0f / 23.0f);  // speed 1/32
    // Length 16 gives (16 - 1) / (16 - 1) = 1.
    EXPECT_FLOAT_EQ(preset->drumSeqParams[1], 1.0f);              // length 16 of 1..16

    // 0.25 is planted in the construction cells, and the reset has to leave it there. The first
    // and the last cell of each group stand for the whole group.
    for (const Cells& cells : kConstructionCells)
        fill(*preset, cells, 0.25f);
    preset->reset(2);
    for (const Cells& cells : kConstructionCells) {
        SCOPED_TRACE(cells.name);
        EXPECT_FLOAT_EQ(cells.first(*preset)[0], 0.25f);
        EXPECT_FLOAT_EQ(cells.first(*preset)[cells.instances * cells.count - 1], 0.25f);
    }
}

}  // namespace
