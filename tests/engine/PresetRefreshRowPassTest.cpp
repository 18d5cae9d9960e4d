// The refresh after a load applies each oscillator's rows as one pass, working out the voice
// settings that several rows feed once: a load must leave every voice's settings and sound to
// the bit as when every row is applied on its own, through presets that change those settings
// one after another.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscVoice.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/engine/EngineTestHarness.h"

namespace rowpasstest {

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;

constexpr int32_t kOscillatorParameters = 3;

// The refresh with every oscillator row applied on its own, each working out its voices'
// settings, in the order of the core's own refresh.
void refreshRowByRow(CQuorvel& core)
{
    CModuleDispatcher& d = *core.getDispatcher();
    d.getMidiSources()->reset();
    for (int32_t osc = 0; osc < 8; ++osc)
        for (int32_t row = 0; row < kNumOscillatorParameters; ++row)
            d.setOscillatorParam(osc, row);
    for (int32_t amp = 0; amp < 4; ++amp)
        static_cast<CAmpModule*>(d.getAmpModule(amp))->resetAlternateCounters();
    auto rows = [&](void (CModuleDispatcher::*set)(int32_t, int32_t), int32_t instances, int32_t count) {
        for (int32_t i = 0; i < instances; ++i)
            for (int32_t row = 0; row < count; ++row)
                (d.*set)(i, row);
    };
    rows(&CModuleDispatcher::setAmpParam, 4, CAmpModule::kNumParams);
    rows(&CModuleDispatcher::setPitchParam, 8, CPitchModule::kNumParams);
    rows(&CModuleDispatcher::setArpParam, 8, kNumArpParams);
    rows(&CModuleDispatcher::setAnalogEnvelopeParam, 8, CAnalogEnvelopeBase::kNumParams);
    rows(&CModuleDispatcher::setFilterParam, 4, CFilterModule::kNumParameters);
    rows(&CModuleDispatcher::setLFOParam, 4, kNumLFOParams);
    rows(&CModuleDispatcher::setShaperParam, 4, kNumShaperParams);
    d.rebuildRoutingTable();
    d.getModHandler()->refreshActiveFlags();
    for (int32_t g = 0; g < CQuorvel::kNumGlobals; ++g)
        core.applyMacroValue(g);
}

// Normalised values of the first oscillator's rows; the rest as the init preset has them.
using RowValues = std::vector<std::pair<int32_t, float>>;

// The maker's init preset with the rows set; the rows go back afterwards, so one maker serves
// every case.
std::vector<uint8_t> presetWith(EngineTestHarness& maker, const RowValues& values)
{
    std::vector<std::pair<float*, float>> kept;
    for (const auto& [row, value] : values) {
        float* cell = maker.core().getParameterValueCell(kOscillatorParameters, 0, row);
        kept.emplace_back(cell, *cell);
        *cell = value;
    }
    void* data = nullptr;
    int32_t size = 0;
    maker.presets().writePresetData(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> preset(bytes, bytes + (bytes ? size : 0));
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        *it->first = it->second;
    return preset;
}

void loadWithoutRefresh(EngineTestHarness& engine, const std::vector<uint8_t>& preset)
{
    CQuorvelPreset& holder = engine.presets();
    holder.suppressRefresh = true;
    ASSERT_TRUE(holder.setDataChunk(preset.data(), static_cast<int32_t>(preset.size()), false));
    holder.suppressRefresh = false;
}

// The settings the noise, FM/AM, unison and vibrato rows leave in every voice and player of
// every oscillator, as numbers to compare to the bit.
std::vector<double> voiceSettings(CModuleDispatcher& dispatcher)
{
    std::vector<double> settings;
    auto modulation = [&](const auto& state) {
        for (double x : {double(state.fmAmount), double(state.amAmount), double(state.modRate), double(state.fmShape),
                         double(state.amShape), double(state.fmAmOn), double(state.vibratoDepth),
                         double(state.vibrato.step), double(state.vibratoFadeStep), double(state.vibratoFadeCurve),
                         double(state.vibratoShape), double(state.vibratoMode), double(state.vibratoOn)})
            settings.push_back(x);
    };
    for (int32_t osc = 0; osc < 8; ++osc) {
        COscillator& oscillator = *dispatcher.getOscillator(osc);
        for (int32_t v = 0; v < COscillator::kNumVoices; ++v) {
            const OscVoice& voice = oscillator.voices[v];
            for (double x : {double(voice.noiseType), double(voice.noiseLevel), double(voice.noiseDry),
                             double(voice.noiseColour), double(voice.noiseHoldStep), double(voice.unisonPairCount),
                             double(voice.flags)})
                settings.push_back(x);
            for (const auto& pair : voice.unisonPairTargets)
                settings.insert(settings.end(), {double(pair[0]), double(pair[1])});
            for (int32_t g = 0; g < COscillator::kGroups; ++g)
                for (int32_t k = 0; k < COscillator::kSlotsPerGroup; ++k) {
                    if (oscillator.slotWavePlayers && oscillator.slotWavePlayer(v, g, k).state)
                        modulation(*oscillator.slotWavePlayer(v, g, k).state);
                    if (oscillator.hasLayerPlayers())
                        modulation(*oscillator.slotLayerPlayer(v, g, k).state);
                }
        }
    }
    return settings;
}

struct PresetCase {
    const char* name;
    RowValues rows;
};

// Noise (7-10), FM/AM in each of its modes with shapes and rates (31-37), unison mix, detune,
// count and octaves (38-42) and vibrato (43-47), each changed by the next preset.
const PresetCase kPresets[] = {
    {"noise", {{7, 0.7f}, {8, 0.5f}, {9, 0.3f}, {10, 0.8f}}},
    {"fm plain", {{31, 0.6f}, {32, 0.0f}, {33, 0.2f}, {34, 0.4f}, {35, 0.3f}, {36, 0.55f}, {37, 0.0f}}},
    {"fm spectral", {{31, 0.8f}, {32, 0.34f}, {34, 0.5f}, {36, 0.2f}, {37, 0.5f}}},
    {"fm smooth spectral", {{31, 0.3f}, {32, 0.67f}, {33, 0.05f}, {36, 0.9f}, {37, 1.0f}}},
    {"fm oversampled", {{31, 0.9f}, {32, 1.0f}, {33, 0.1f}, {34, 0.2f}, {35, 0.05f}, {36, 0.4f}, {37, 0.25f}}},
    {"unison", {{38, 0.7f}, {39, 0.4f}, {40, 0.6f}, {41, 0.8f}, {42, 0.5f}}},
    {"unison fewer", {{38, 0.3f}, {39, 0.2f}, {40, 0.1f}, {41, 0.2f}, {42, 1.0f}}},
    {"vibrato", {{43, 0.6f}, {44, 0.7f}, {45, 0.2f}, {46, 0.4f}, {47, 0.5f}, {48, 0.3f}}},
    {"all", {{7, 0.4f}, {31, 0.5f}, {32, 1.0f}, {34, 0.3f}, {38, 0.5f}, {41, 0.5f}, {43, 0.5f}, {44, 0.6f}}},
    {"init", {}},
};

}  // namespace rowpasstest

TEST(PresetRefreshRowPass, EveryLoadSoundsAsWithEachOscillatorRowAppliedOnItsOwn)
{
    enginetest::EngineTestHarness passed;
    enginetest::EngineTestHarness rowByRow;
    for (enginetest::EngineTestHarness* engine : {&passed, &rowByRow})
        enginetest::bypassMasterFilter(engine->core());
    enginetest::HostBlocks passedBlocks(64);
    enginetest::HostBlocks rowByRowBlocks(64);
    enginetest::EngineTestHarness maker;
    for (const rowpasstest::PresetCase& preset : rowpasstest::kPresets) {
        SCOPED_TRACE(preset.name);
        const std::vector<uint8_t> bytes = rowpasstest::presetWith(maker, preset.rows);
        ASSERT_FALSE(bytes.empty());
        rowpasstest::loadWithoutRefresh(passed, bytes);
        rowpasstest::loadWithoutRefresh(rowByRow, bytes);
        passed.core().refreshAfterPresetChange(0);
        rowpasstest::refreshRowByRow(rowByRow.core());
        const std::vector<double> settings = rowpasstest::voiceSettings(passed.dispatcher());
        const std::vector<double> rowByRowSettings = rowpasstest::voiceSettings(rowByRow.dispatcher());
        ASSERT_EQ(settings.size(), rowByRowSettings.size());
        ASSERT_FALSE(settings.empty());
        for (size_t i = 0; i < settings.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(settings[i]), std::bit_cast<uint64_t>(rowByRowSettings[i]))
                << "setting " << i << ": " << settings[i] << " against " << rowByRowSettings[i];
        float loudest = 0.0f;
        for (int32_t b = 0; b < 120; ++b) {
            for (enginetest::EngineTestHarness* engine : {&passed, &rowByRow}) {
                if (b == 1) {
                    engine->dispatcher().noteOn(57, 1.0f, 0, 0);
                    engine->dispatcher().noteOn(64, 0.7f, 19, 0);
                }
                if (b == 70) {
                    engine->dispatcher().noteOff(57, 3, 0);
                    engine->dispatcher().noteOff(64, 40, 0);
                }
            }
            passedBlocks.process(passed.core(), 64);
            rowByRowBlocks.process(rowByRow.core(), 64);
            ASSERT_TRUE(enginetest::sameMainPair(passedBlocks, rowByRowBlocks, 64, loudest)) << "block " << b;
        }
        EXPECT_GT(loudest, 0.01f) << "the preset did not sound";
    }
}
